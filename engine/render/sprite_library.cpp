#include "engine/render/sprite_library.h"

#include <map>
#include <mutex>
#include <string>

#include <stb/stb_image.h>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"

namespace kv {

namespace {
struct Cache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const Image>, std::less<>> images;
};
Cache& TheCache() {
    static Cache c;
    return c;
}

std::shared_ptr<const Image> Load(std::string_view path) {
    AssetDatabase* assets = AssetDatabase::CurrentOrNull();
    if (!assets) {
        Log::Error("sprite '" + std::string(path) + "': no assets folder to read it from");
        return nullptr;
    }
    std::string bytes;
    try {
        bytes = assets->ReadText(path);
    } catch (const std::exception& e) {
        Log::Error(std::string("sprite: ") + e.what());
        return nullptr;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) {
        Log::Error("sprite '" + std::string(path) + "': not a readable image (" + stbi_failure_reason() + ")");
        return nullptr;
    }
    auto image = std::make_shared<Image>(w, h, 4);
    std::copy(data, data + static_cast<size_t>(w) * h * 4, image->Pixels().begin());
    stbi_image_free(data);
    return image;
}
}  // namespace

std::shared_ptr<const Image> SpriteLibrary::Get(std::string_view path) {
    if (path.empty()) return nullptr;
    Cache& c = TheCache();
    {
        std::lock_guard lock(c.mutex);
        auto it = c.images.find(path);
        if (it != c.images.end()) return it->second;
    }
    auto made = Load(path);
    std::lock_guard lock(c.mutex);
    return c.images.emplace(std::string(path), std::move(made)).first->second;
}

void SpriteLibrary::ClearForTests() {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    c.images.clear();
}

}  // namespace kv
