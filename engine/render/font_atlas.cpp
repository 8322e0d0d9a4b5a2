/*
 * Rasterises a regular and a bold face into one coverage image and lays UTF-8 text out as quads
 * that point into it. The constructor finds each font, packs its character ranges and indexes the
 * glyphs; afterwards only the kerning cache of a face still changes. LayoutText wraps through
 * WrapLineViews, measures each line to align it and places it with LayoutLine. Shared() builds the
 * atlas on first use and remembers a failure.
 */
#include "engine/render/font_atlas.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>

#include <stb/stb_truetype.h>

#include "engine/core/file_reader.h"
#include "engine/core/log.h"
#include "engine/ui/ui_text.h"

namespace kv {

namespace {
// Glyphs are rasterised once at this height and scaled; large titles stay acceptable at 2x.
constexpr float kBasePixels = 64;
constexpr int kAtlasWidth = 2048;
constexpr int kAtlasHeight = 1024;

// A run of `count` code points starting at `first`: {32, 95} covers 32 to 126.
struct Range {
    char32_t first;
    int count;
};
constexpr Range kRanges[] = {
    {32, 95}, {160, 96}, {0x2010, 0x17}, {0x20AC, 1}, {0x2190, 4}, {0x2605, 1}, {0x2665, 1}, {0x2699, 1}, {0x2713, 3},
};

// Tries the fixed candidates, then searches two font roots recursively. Each place goes into
// `tried` before it is looked at, so the constructor's error can list them. Empty when nothing was
// found.
std::string FindFontFile(bool bold, std::vector<std::string>& tried) {
    for (const std::string& p : FontAtlas::CandidatePaths(bold)) {
        tried.push_back(p);
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    const std::string file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
        tried.push_back(std::string(root) + "/**/" + file);
        std::error_code ec;
        if (!std::filesystem::is_directory(root, ec)) continue;
        for (auto it = std::filesystem::recursive_directory_iterator(root, std::filesystem::directory_options::skip_permission_denied, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // An error ends the search of this root only; the next root still gets its turn.
            if (ec) break;
            if (it->path().filename() == file) return it->path().string();
        }
    }
    return {};
}
}  // namespace

// One loaded font. `info` points into `data`, and `ascii` and `fallback` point into `glyphs`, so
// `data` must not be reallocated nor a glyph erased while the face is in use. Faces are held by
// unique_ptr, so handing one over does not move it.
struct FontAtlas::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float baseScale = 1;
    int ascent = 0, descent = 0, lineGap = 0;
    std::unordered_map<char32_t, stbtt_packedchar> glyphs;
    // Printable ASCII looked up by index; the rest through the map.
    static constexpr char32_t kFirstAscii = 32, kEndAscii = 127;
    const stbtt_packedchar* ascii[kEndAscii - kFirstAscii] = {};
    const stbtt_packedchar* fallback = nullptr;
    // Kerning between two printable ASCII characters in font units, asked of the font once per pair.
    // Atomic so that labels measured on the loader thread may fill it too; relaxed: every writer writes
    // the same value.
    static constexpr int kUnknownKern = INT16_MIN;
    mutable std::atomic<int16_t> kern[kEndAscii - kFirstAscii][kEndAscii - kFirstAscii];

    // Each slot needs the marker before its first use: a zero would pass for a known kerning of 0.
    Face() {
        for (auto& row : kern) {
            for (auto& k : row) k.store(kUnknownKern, std::memory_order_relaxed);
        }
    }

    /// After the glyphs are filled.
    void Index() {
        // The constructor keeps '?' even when the font lacks it, so the faces it builds have a
        // fallback. With a null one, WalkLine would skip unknown characters.
        auto it = glyphs.find(U'?');
        fallback = it == glyphs.end() ? nullptr : &it->second;
        for (char32_t c = kFirstAscii; c < kEndAscii; ++c) {
            auto g = glyphs.find(c);
            ascii[c - kFirstAscii] = g == glyphs.end() ? fallback : &g->second;
        }
    }

    const stbtt_packedchar* Find(char32_t c) const {
        if (c >= kFirstAscii && c < kEndAscii) return ascii[c - kFirstAscii];
        auto it = glyphs.find(c);
        return it != glyphs.end() ? &it->second : fallback;
    }

    int Kern(char32_t a, char32_t b) const {
        if (a >= kFirstAscii && a < kEndAscii && b >= kFirstAscii && b < kEndAscii) {
            // 'A' before 'V' is kern[33][54]. Order counts: 'V' before 'A' has its own slot.
            std::atomic<int16_t>& slot = kern[a - kFirstAscii][b - kFirstAscii];
            int k = slot.load(std::memory_order_relaxed);
            if (k == kUnknownKern) {
                k = stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b));
                // A kerning outside int16 (no real font has one) is simply asked again next time.
                if (k > INT16_MIN && k <= INT16_MAX) slot.store(static_cast<int16_t>(k), std::memory_order_relaxed);
            }
            return k;
        }
        // Pairs with a character outside printable ASCII are not cached; the font is asked each
        // time.
        return stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b));
    }
};

namespace {

// One code point of `s` from byte `i` on, moving `i` past it; malformed bytes give U+FFFD and one byte.
char32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    // The lead byte's high bits give the length: 0xC3 (binary 11000011) starts 2 bytes. A stray
    // continuation byte such as 0x80 matches no pattern and gives 0.
    const int len = (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    // A sequence cut short by the end of the string is refused here, before the loop could read
    // past it.
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
        const auto cb = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((cb >> 6) != 0x2) {
            // Only the lead byte is passed, so the byte that broke the sequence is read again on
            // its own: C3 41 gives U+FFFD, then 'A'.
            ++i;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 << 6 | 0x29 is 0xE9.
        c = (c << 6) | (cb & 0x3F);
    }
    i += static_cast<size_t>(len);
    return c;
}

}  // namespace

std::vector<std::string> FontAtlas::CandidatePaths(bool bold) {
    const std::string file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    return {"/usr/share/fonts/truetype/dejavu/" + file, "/usr/share/fonts/TTF/" + file, "/usr/share/fonts/dejavu/" + file,
            "/usr/share/fonts/dejavu-sans-fonts/" + file, "/usr/local/share/fonts/" + file};
}

FontAtlas& FontAtlas::Shared() {
    static std::unique_ptr<FontAtlas> atlas;
    // A missing font is looked for once, not again at every label of every frame.
    static std::string failure;
    if (!atlas) {
        if (!failure.empty()) throw std::runtime_error(failure);
        try {
            atlas.reset(new FontAtlas());
        } catch (const std::exception& e) {
            // The first failure leaves with its own exception type; later calls throw a
            // runtime_error with the same text.
            failure = e.what();
            throw;
        }
    }
    return *atlas;
}

FontAtlas::~FontAtlas() = default;

FontAtlas::FontAtlas() {
    atlas_ = std::make_unique<Image>(kAtlasWidth, kAtlasHeight, 1);
    stbtt_pack_context ctx;
    // Stride 0 means tightly packed rows. The padding of 2 keeps neighbouring glyphs apart, so
    // filtering at a quad's edge does not pick up the next glyph.
    if (!stbtt_PackBegin(&ctx, atlas_->Pixels().data(), kAtlasWidth, kAtlasHeight, 0, 2, nullptr)) {
        throw std::runtime_error("font atlas: cannot start packing");
    }
    stbtt_PackSetOversampling(&ctx, 1, 1);
    // Both faces go through one packing context, so their glyphs cannot overlap in the image. Each
    // throw written in this loop ends the context first.
    for (bool bold : {false, true}) {
        std::vector<std::string> tried;
        const std::string path = FindFontFile(bold, tried);
        if (path.empty()) {
            std::string list;
            for (const auto& t : tried) list += "\n  " + t;
            stbtt_PackEnd(&ctx);
            throw std::runtime_error(std::string("font: DejaVu Sans") + (bold ? " Bold" : "") +
                                     " not found; looked in:" + list +
                                     "\nInstall the Debian package fonts-dejavu-core (scripts/install-deps does).");
        }
        auto face = std::make_unique<Face>();
        try {
            const std::string bytes = ReadWholeFile(path, FileKind::Font);
            face->data.assign(bytes.begin(), bytes.end());
        } catch (const FileReadError& e) {
            stbtt_PackEnd(&ctx);
            throw std::runtime_error(std::string("font: ") + e.what());
        }
        if (face->data.empty() || !stbtt_InitFont(&face->info, face->data.data(), stbtt_GetFontOffsetForIndex(face->data.data(), 0))) {
            stbtt_PackEnd(&ctx);
            throw std::runtime_error("font: " + path + " is not a readable TrueType font");
        }
        // Font units to pixels at kBasePixels: with ascent 1500 and descent -500 the scale is 64 /
        // 2000 = 0.032.
        face->baseScale = stbtt_ScaleForPixelHeight(&face->info, kBasePixels);
        stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
        for (const Range& r : kRanges) {
            // Starts zeroed: an entry the packer leaves unfilled has an empty box and no advance.
            std::vector<stbtt_packedchar> chars(r.count);
            if (!stbtt_PackFontRange(&ctx, face->data.data(), 0, kBasePixels, static_cast<int>(r.first), r.count, chars.data())) {
                Log::Warning("font atlas: some glyphs of " + path + " did not fit");
            }
            for (int i = 0; i < r.count; ++i) {
                const char32_t c = r.first + static_cast<char32_t>(i);
                // A character the font lacks would show its empty box: leave it to '?'.
                if (c != U'?' && stbtt_FindGlyphIndex(&face->info, static_cast<int>(c)) == 0) continue;
                face->glyphs[c] = chars[i];
            }
        }
        // Has to wait for the last range, since it stores pointers to the glyphs found so far.
        face->Index();
        (bold ? bold_ : regular_) = std::move(face);
    }
    stbtt_PackEnd(&ctx);
    atlas_->Touch();
}

const FontAtlas::Face& FontAtlas::FaceFor(bool bold) const { return bold ? *bold_ : *regular_; }

// Taken from the regular face for both weights, so bold and regular lines are spaced alike. The
// descent is negative: 1500, -500 and a gap of 200 make 2200 units, at scale 0.032 70.4 pixels for
// px 64 and 35.2 for px 32.
float FontAtlas::LineHeight(float px) const {
    const Face& f = *regular_;
    return (f.ascent - f.descent + f.lineGap) * f.baseScale * (px / kBasePixels);
}

float FontAtlas::Ascent(float px) const { return regular_->ascent * regular_->baseScale * (px / kBasePixels); }

std::u32string FontAtlas::DecodeUtf8(std::string_view s) {
    std::u32string out;
    // Each code point uses up at least one byte, so this reserve is enough.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) out.push_back(NextCodepoint(s, i));
    return out;
}

namespace {

/// Walks a line's glyphs from `pen`, calling `visit(glyph, pen)` before each advance; the pen after the
/// line comes back. One walk for measuring and laying out, so both make the same sums.
template <class FaceT, class Visit>
float WalkLine(const FaceT& f, std::string_view utf8, float k, float pen, Visit visit) {
    size_t i = 0;
    bool has = !utf8.empty();
    char32_t c = has ? NextCodepoint(utf8, i) : 0;
    while (has) {
        const bool hasNext = i < utf8.size();
        // Decoded one character ahead because kerning belongs to a pair; the last character gets
        // its advance and no kerning.
        const char32_t next = hasNext ? NextCodepoint(utf8, i) : 0;
        if (const stbtt_packedchar* g = f.Find(c)) {
            visit(*g, pen);
            // xadvance is already in pixels at kBasePixels and needs only k, while kerning is in
            // font units and needs baseScale too. At px 32, an advance of 40 adds 20 and a kerning
            // of -100 at scale 0.032 takes off 1.6.
            pen += g->xadvance * k;
            if (hasNext) pen += f.Kern(c, next) * f.baseScale * k;
        }
        c = next;
        has = hasNext;
    }
    return pen;
}

}  // namespace

// The width is where the pen stops, the sum of advances and kerning, not the extent of the visible
// pixels.
float FontAtlas::MeasureLine(std::string_view utf8, float px, bool bold) const {
    return WalkLine(FaceFor(bold), utf8, px / kBasePixels, 0.0f, [](const stbtt_packedchar&, float) {});
}

void FontAtlas::LayoutLine(std::string_view utf8, Vec2 baseline, float px, bool bold, std::vector<GlyphQuad>& out) const {
    const float k = px / kBasePixels;
    WalkLine(FaceFor(bold), utf8, k, baseline.x, [&](const stbtt_packedchar& g, float pen) {
        // Glyphs without pixels, such as the space, move the pen but make no quad.
        if (g.x1 > g.x0 && g.y1 > g.y0) {
            GlyphQuad q;
            // The glyph's offsets count downwards from the baseline, so subtracting turns them y
            // up: yoff -40 and yoff2 2 at k 0.5 on baseline 100 give 99 to 120.
            q.min = {pen + g.xoff * k, baseline.y - g.yoff2 * k};
            q.max = {pen + g.xoff2 * k, baseline.y - g.yoff * k};
            q.uvMin = {static_cast<float>(g.x0) / kAtlasWidth, static_cast<float>(g.y0) / kAtlasHeight};
            q.uvMax = {static_cast<float>(g.x1) / kAtlasWidth, static_cast<float>(g.y1) / kAtlasHeight};
            out.push_back(q);
        }
    });
}

void FontAtlas::WrapLineViews(std::string_view utf8, float px, bool bold, float maxWidth,
                              std::vector<std::string_view>& lines) const {
    lines.clear();
    size_t start = 0;
    // One round per paragraph, and an empty paragraph is still a line: empty text gives one line,
    // and a trailing newline adds an empty one.
    while (true) {
        const size_t nl = utf8.find('\n', start);
        const std::string_view para = utf8.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (maxWidth <= 0 || MeasureLine(para, px, bold) <= maxWidth) {
            lines.push_back(para);
        } else {
            // Words split at every space, so a run of words joined by single spaces is the paragraph's own
            // text between the first word's start and the last one's end: lines are views, never copies.
            size_t lineFrom = 0, lineTo = 0;  // the line so far; empty while lineFrom == lineTo
            size_t w = 0;
            // With room for "one two", the text "one two three" grows to "one two", pushes it when
            // "three" no longer fits, and leaves "three" for the push after the loop. The last
            // word sets w to para.size() + 1, which ends the loop; w == para.size() is the empty
            // word after a trailing space.
            while (w <= para.size()) {
                size_t sp = para.find(' ', w);
                if (sp == std::string_view::npos) sp = para.size();
                if (lineFrom == lineTo) {
                    // A word opens a line without being measured, so one wider than maxWidth
                    // stands alone and sticks out. Empty words from leading spaces are replaced
                    // here, which drops those spaces from a wrapped paragraph.
                    lineFrom = w;
                    lineTo = sp;
                } else if (MeasureLine(para.substr(lineFrom, sp - lineFrom), px, bold) <= maxWidth) {
                    lineTo = sp;
                } else {
                    lines.push_back(para.substr(lineFrom, lineTo - lineFrom));
                    lineFrom = w;
                    lineTo = sp;
                }
                w = sp + 1;
            }
            lines.push_back(para.substr(lineFrom, lineTo - lineFrom));
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

std::vector<std::string> FontAtlas::WrapLines(std::string_view utf8, float px, bool bold, float maxWidth) const {
    std::vector<std::string_view> views;
    WrapLineViews(utf8, px, bold, maxWidth, views);
    // Copies the views into strings, so the result may outlive `utf8`.
    return {views.begin(), views.end()};
}

void FontAtlas::LayoutText(std::string_view utf8, const ScreenRect& rect, float px, TextAlign align, bool bold,
                           std::vector<GlyphQuad>& out) const {
    if (px <= 0) return;
    // Kept between calls: laying a label out allocates nothing once its lines have been seen.
    thread_local std::vector<std::string_view> lines;
    // A rectangle of no width turns wrapping off, as a maxWidth of 0 does.
    WrapLineViews(utf8, px, bold, rect.Size().x, lines);
    const float lineH = LineHeight(px);
    const float gap = lineH - px;
    // The gap under the last line does not count: three lines of 22 at px 20 make 66 - 2 = 64.
    const float blockH = lineH * static_cast<float>(lines.size()) - gap;
    // From the block's top down by one ascent: centre 100, height 64 and ascent 15 put the first
    // baseline at 117, the next at 95 for a line height of 22.
    float baseline = rect.Center().y + blockH * 0.5f - Ascent(px);
    for (const std::string_view line : lines) {
        const float w = MeasureLine(line, px, bold);
        float x = rect.min.x;
        if (align == TextAlign::Center) x = rect.Center().x - w * 0.5f;
        else if (align == TextAlign::Right) x = rect.max.x - w;
        // Quads are appended; `out` is not cleared, so several labels can share one list.
        LayoutLine(line, {x, baseline}, px, bold, out);
        baseline -= lineH;
    }
}

}  // namespace kv
