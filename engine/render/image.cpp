/*
 * Both constructors take the next id from an atomic counter, so simultaneous construction on
 * several threads cannot draw the same number.
 */
#include "engine/render/image.h"

#include <atomic>

namespace kv {

namespace {
std::atomic<uint64_t> nextImageId{1};
}

Image::Image() : id_(nextImageId++) {}

// Widened before multiplying, so large sizes do not overflow int; the pixels start at zero.
Image::Image(int width, int height, int channels) :
    width_(width), height_(height), channels_(channels),
    pixels_(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels)), id_(nextImageId++) {}

}  // namespace kv
