#pragma once
// Sprites for UiImage: PNG files under the assets folder, read with stb_image once
// per process and shared.

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/image.h"

namespace kv {

class SpriteLibrary {
public:
    /// The RGBA image of a path under assets/ ("sprites/coin.png"), or null when it cannot be read
    /// (logged once per path).
    static std::shared_ptr<const Image> Get(std::string_view path);
    static void ClearForTests();

    /// Sides longer than this are refused before any pixel is decoded.
    static constexpr int kMaxSide = 4096;
    /// The RGBA pixels of an image file's bytes; throws std::runtime_error naming `source` and the problem.
    static Image Decode(std::string_view bytes, const std::string& source);
};

}  // namespace kv
