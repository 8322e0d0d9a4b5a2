#pragma once
// FontAtlas: DejaVu Sans and DejaVu Sans Bold rasterised once into one coverage image (stb_truetype),
// with the metrics to lay text out. Text is UTF-8; characters outside the atlas show as '?'.
// Coordinates are y up: a line's quads sit on its baseline.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/screen_rect.h"
#include "engine/math/vec2.h"
#include "engine/render/image.h"

namespace kv {

enum class TextAlign;

struct GlyphQuad {
    Vec2 min, max;      // y up
    Vec2 uvMin, uvMax;  // atlas coordinates, v down from the image's top
};

class FontAtlas {
public:
    ~FontAtlas();
    /// The process's atlas, loaded on first use. Throws std::runtime_error naming every path tried when
    /// the font files cannot be found.
    static FontAtlas& Shared();
    /// Where the regular (or bold) face is looked for, in order.
    static std::vector<std::string> CandidatePaths(bool bold);

    const Image& AtlasImage() const { return *atlas_; }
    /// Height from the lowest descender to the highest ascender is `pixelHeight`; this adds the gap.
    float LineHeight(float pixelHeight) const;
    float Ascent(float pixelHeight) const;
    /// Width of one line (newlines are not handled here).
    float MeasureLine(std::string_view utf8, float pixelHeight, bool bold) const;
    /// Appends the glyphs of one line starting at `baseline`.
    void LayoutLine(std::string_view utf8, Vec2 baseline, float pixelHeight, bool bold, std::vector<GlyphQuad>& out) const;
    /// Lines broken at '\n' and, where wider than `maxWidth` (> 0), at spaces.
    std::vector<std::string> WrapLines(std::string_view utf8, float pixelHeight, bool bold, float maxWidth) const;
    /// The same lines as views into `utf8` (valid while it is), replacing `lines`' contents.
    void WrapLineViews(std::string_view utf8, float pixelHeight, bool bold, float maxWidth,
                       std::vector<std::string_view>& lines) const;
    /// The whole text in a rectangle: wrapped, aligned, the block centred vertically.
    void LayoutText(std::string_view utf8, const ScreenRect& rect, float pixelHeight, TextAlign align, bool bold,
                    std::vector<GlyphQuad>& out) const;

    /// Decodes UTF-8; malformed bytes come out as U+FFFD.
    static std::u32string DecodeUtf8(std::string_view utf8);

private:
    FontAtlas();
    struct Face;
    const Face& FaceFor(bool bold) const;

    std::unique_ptr<Face> regular_, bold_;
    std::unique_ptr<Image> atlas_;
};

}  // namespace kv
