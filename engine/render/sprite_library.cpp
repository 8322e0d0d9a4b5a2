/*
 * Serves decoded sprites by path from a mutex-guarded map shared by the whole process. Get looks
 * in the map first and on a miss goes through Load, which reads the bytes from the current asset
 * database and passes them to Decode. Decode throws on bad input; Load turns those exceptions into
 * a log line and a null pointer, and Get stores that null like any other result. Decode runs its
 * checks from cheapest to dearest, so pixels are allocated only after size, signature, chunk
 * lengths and dimensions have passed.
 */
#include "engine/render/sprite_library.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <map>
#include <stdexcept>
#include <mutex>
#include <string>

#include <stb/stb_image.h>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"

namespace kv {

namespace {
struct Cache {
    std::mutex mutex;
    // The transparent std::less<> lets Get search with a string_view without building a
    // std::string for each hit.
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
        bytes = assets->ReadText(path, FileKind::Image);
    } catch (const std::exception& e) {
        Log::Error(std::string("sprite: ") + e.what());
        return nullptr;
    }
    try {
        return std::make_shared<const Image>(SpriteLibrary::Decode(bytes, std::string(path)));
    } catch (const std::exception& e) {
        // Decode's messages already start with "sprite" and the source name, so no prefix is added
        // here.
        Log::Error(e.what());
        return nullptr;
    }
}
}  // namespace

namespace {
// The image library grows its buffer to a chunk's declared length before reading the chunk, so a few bytes
// claiming a chunk of a gigabyte cost a gigabyte. Every chunk must lie within the file.
std::optional<std::string> ChunkProblem(std::string_view bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    // Chunks start after the 8-byte signature; the caller must have checked it, or the unsigned
    // subtraction below would wrap.
    size_t at = 8;
    while (bytes.size() - at >= 8) {
        const uint64_t length = (uint64_t{b[at]} << 24) | (uint64_t{b[at + 1]} << 16) | (uint64_t{b[at + 2]} << 8) | b[at + 3];
        // The first test keeps the second from wrapping. With 33 bytes, at = 8 and length 13, 17
        // bytes remain after the chunk header and 4 are left for the checksum, so the chunk passes
        // and at becomes 33.
        if (length > bytes.size() - at - 8 || bytes.size() - at - 8 - length < 4) {
            return "a chunk at byte " + std::to_string(at) + " claims " + std::to_string(length) + " bytes, past the end of the file";
        }
        const bool end = bytes.substr(at + 4, 4) == "IEND";
        at += 12 + static_cast<size_t>(length);
        if (end) break;
    }
    return std::nullopt;
}
}  // namespace

Image SpriteLibrary::Decode(std::string_view bytes, const std::string& source) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        throw std::runtime_error("sprite '" + source + "': the file is too large");
    }
    // PNG only: the image library's other readers are not needed and one of them (PNM) reads past its
    // buffer on a crafted header.
    static constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};
    if (bytes.substr(0, kPngSignature.size()) != kPngSignature) {
        throw std::runtime_error("sprite '" + source + "': not a PNG image");
    }
    if (auto problem = ChunkProblem(bytes)) throw std::runtime_error("sprite '" + source + "': not a readable image (" + *problem + ")");
    const int size = static_cast<int>(bytes.size());
    int w = 0, h = 0, n = 0;
    // The header alone first: a few bytes may claim a picture of gigabytes.
    if (!stbi_info_from_memory(data, size, &w, &h, &n)) {
        throw std::runtime_error("sprite '" + source + "': not a readable image (" + stbi_failure_reason() + ")");
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        throw std::runtime_error("sprite '" + source + "': " + std::to_string(w) + "x" + std::to_string(h) +
                                 " pixels; at most " + std::to_string(kMaxSide) + " on a side");
    }
    // The final 4 forces four channels whatever the file holds; n still reports the file's own
    // count, so the copy below must not use it.
    unsigned char* pixels = stbi_load_from_memory(data, size, &w, &h, &n, 4);
    if (!pixels) {
        throw std::runtime_error("sprite '" + source + "': not a readable image (" + stbi_failure_reason() + ")");
    }
    Image image(w, h, 4);
    std::copy(pixels, pixels + static_cast<size_t>(w) * h * 4, image.Pixels().begin());
    stbi_image_free(pixels);
    return image;
}

std::shared_ptr<const Image> SpriteLibrary::Get(std::string_view path) {
    if (path.empty()) return nullptr;
    Cache& c = TheCache();
    {
        std::lock_guard lock(c.mutex);
        auto it = c.images.find(path);
        if (it != c.images.end()) return it->second;
    }
    // Loading happens outside the lock, so two threads may decode the same path; emplace keeps the
    // first entry and both get that one.
    auto made = Load(path);
    std::lock_guard lock(c.mutex);
    return c.images.emplace(std::string(path), std::move(made)).first->second;
}

void SpriteLibrary::ClearForTests() {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    // Also forgets stored nulls, so failed paths are tried again.
    c.images.clear();
}

}  // namespace kv
