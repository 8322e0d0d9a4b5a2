/*
 * Gives pictures held in memory a process-wide identity and saves them as PNG files.
 */
#include "engine/render/image.h"

#include <atomic>

#include <stb/stb_image_write.h>

namespace kv {

namespace {
// Counts from 1, so 0 is not handed out; atomic, so images may be constructed on several threads.
std::atomic<uint64_t> nextImageId{1};
}

Image::Image() : id_(nextImageId++) {}

Image::Image(int width, int height, int channels) :
    width_(width), height_(height), channels_(channels),
    pixels_(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels)), id_(nextImageId++) {}

bool WritePng(const Image& image, const std::filesystem::path& file) {
    if (image.Width() <= 0 || image.Height() <= 0) return false;
    // Rows are tightly packed: the stride is width times channels bytes.
    return stbi_write_png(file.string().c_str(), image.Width(), image.Height(), image.Channels(), image.Pixels().data(),
                          image.Width() * image.Channels()) != 0;
}

}  // namespace kv
