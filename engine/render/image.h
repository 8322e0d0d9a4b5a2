#pragma once
// Image: pixels in memory, one or four 8-bit channels, rows from the top. Sprites and the glyph atlas are
// images; the renderer uploads one as a texture and again whenever its version changes.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kv {

class Image {
public:
    Image();
    Image(int width, int height, int channels);

    int Width() const { return width_; }
    int Height() const { return height_; }
    /// 1 (coverage, for glyphs) or 4 (RGBA).
    int Channels() const { return channels_; }
    std::vector<uint8_t>& Pixels() { return pixels_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

    /// Call after changing the pixels.
    void Touch() { ++version_; }
    uint64_t Id() const { return id_; }
    uint64_t Version() const { return version_; }

private:
    int width_ = 0, height_ = 0, channels_ = 4;
    std::vector<uint8_t> pixels_;
    uint64_t id_;
    uint64_t version_ = 1;
};

/// Writes an RGBA or one-channel image as a PNG file; false when it cannot be written.
bool WritePng(const Image& image, const std::filesystem::path& file);

}  // namespace kv
