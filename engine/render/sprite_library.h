#pragma once
// Sprites for UiImage: PNG (or JPEG, BMP, TGA) files under the assets folder, read with stb_image once
// per process and shared.

#include <memory>
#include <string_view>

#include "engine/render/image.h"

namespace kv {

class SpriteLibrary {
public:
    /// The RGBA image of a path under assets/ ("sprites/coin.png"), or null when it cannot be read
    /// (logged once per path).
    static std::shared_ptr<const Image> Get(std::string_view path);
    static void ClearForTests();
};

}  // namespace kv
