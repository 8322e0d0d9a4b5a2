/*
 * Paints filled shapes, strokes and text in software into an RGB buffer enlarged by kScale each
 * way, which Finish averages down into the picture. Callers give positions and sizes in picture
 * pixels, y running down, and each painting method scales them up itself. Fill and Stroke turn
 * outlines into runs of samples through Scan, Text reads glyph shapes from the font atlas, and all
 * of them end in Blend. Only pixels are kept, so later calls paint over earlier ones.
 */
#include "game/tools/map_canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/font_atlas.h"

namespace GameCore::Tools {
namespace {

constexpr int kScale = 2;  // drawn at twice the size, then averaged

// The samples of a box of the drawing, each on or off: a stroke is the union of its pieces, blended
// once, so a see-through line does not darken where its pieces overlap.
struct Mask {
    // The box's corner and size in samples of the enlarged buffer; `on` holds its rows one after
    // another.
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<uint8_t> on;
};

// Even-odd fill: calls span(row, first, end) for the runs inside the contours, `end` excluded,
// clipped to width and height. Contours close by themselves and are counted together, so one
// inside another cuts a hole.
template <class Span>
void Scan(const std::vector<std::vector<kv::Vec2>>& contours, int width, int height, Span span) {
    float top = INFINITY, bottom = -INFINITY;
    for (const auto& c : contours) {
        for (kv::Vec2 p : c) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    }
    // Without points the bounds are still infinite and must not reach the casts to int.
    if (!(top <= bottom)) return;
    const int j0 = std::max(0, static_cast<int>(std::floor(top))), j1 = std::min(height - 1, static_cast<int>(std::ceil(bottom)));
    std::vector<float> xs;
    for (int j = j0; j <= j1; ++j) {
        const float y = static_cast<float>(j) + 0.5f;
        xs.clear();
        for (const auto& c : contours) {
            for (size_t i = 0, n = c.size(); i < n; ++i) {
                const kv::Vec2 a = c[i], b = c[(i + 1) % n];
                // Each edge takes in its upper end but not its lower, so a corner shared by two
                // edges is not counted twice and a level edge never divides by zero. From (0, 0)
                // to (4, 8), the row at y = 2.5 crosses at x = 1.25.
                if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        }
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Takes the columns whose centres lie between the two crossings: 1.25 and 4.5 give
            // columns 1 to 3. The centre at 4.5 is left to a neighbour starting there, so touching
            // shapes do not both paint it.
            const int i0 = std::max(0, static_cast<int>(std::ceil(xs[k] - 0.5f)));
            const int i1 = std::min(width, static_cast<int>(std::ceil(xs[k + 1] - 0.5f)));
            if (i0 < i1) span(j, i0, i1);
        }
    }
}

std::vector<kv::Vec2> Scaled(const std::vector<kv::Vec2>& points) {
    std::vector<kv::Vec2> out;
    out.reserve(points.size());
    for (kv::Vec2 p : points) out.push_back({p.x * kScale, p.y * kScale});
    return out;
}

}  // namespace

// Members are initialised in the order the class declares them, so w_ and h_ must stand before
// rgb_ there: its size is worked out from them.
MapCanvas::MapCanvas(int width, int height, MapColour background) :
    width_(width), height_(height), w_(width * kScale), h_(height * kScale),
    rgb_(static_cast<size_t>(w_) * static_cast<size_t>(h_) * 3) {
    for (size_t i = 0; i < rgb_.size(); i += 3) {
        rgb_[i] = background.r;
        rgb_[i + 1] = background.g;
        rgb_[i + 2] = background.b;
    }
}

// Moves a sample towards `c` by its alpha times `coverage`. Nothing checks x and y here: callers
// clip to w_ and h_ first.
void MapCanvas::Blend(int x, int y, MapColour c, float coverage) {
    const float a = static_cast<float>(c.a) / 255.0f * coverage;
    if (a <= 0) return;
    uint8_t* px = &rgb_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 3];
    const uint8_t src[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k) {
        px[k] = static_cast<uint8_t>(std::lround(px[k] + (static_cast<float>(src[k]) - px[k]) * std::min(a, 1.0f)));
    }
}

// All contours go to a single Scan, so holes stay open and a see-through colour lands once on each
// sample.
void MapCanvas::Fill(const std::vector<std::vector<kv::Vec2>>& contours, MapColour colour) {
    std::vector<std::vector<kv::Vec2>> scaled;
    for (const auto& c : contours) scaled.push_back(Scaled(c));
    Scan(scaled, w_, h_, [&](int j, int i0, int i1) {
        for (int i = i0; i < i1; ++i) Blend(i, j, colour, 1);
    });
}

// The first point is not repeated at the end, as Scan closes the outline; Stroke needs `closed`
// for that.
std::vector<kv::Vec2> MapCanvas::Circle(kv::Vec2 centre, float radius, int sides) {
    std::vector<kv::Vec2> out;
    for (int i = 0; i < sides; ++i) {
        const float t = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
        out.push_back({centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)});
    }
    return out;
}

void MapCanvas::FillCircle(kv::Vec2 centre, float radius, MapColour colour) {
    Fill(Circle(centre, radius, std::clamp(static_cast<int>(radius * 4), 16, 128)), colour);
}

// Marks the whole line in a Mask, then blends it once. `dash` is the length of dashes and gaps
// alike, 0 for a solid line. A single point gives a round dot when solid, nothing when dashed.
void MapCanvas::Stroke(const std::vector<kv::Vec2>& input, float width, MapColour colour, bool closed, float dash) {
    if (input.empty()) return;
    std::vector<kv::Vec2> points = Scaled(input);
    if (closed && points.size() > 2) points.push_back(points.front());
    const float half = width * kScale * 0.5f;
    // Cut into dashes first: each dash is a piece of its own.
    std::vector<std::vector<kv::Vec2>> pieces;
    // The pattern runs on round corners, since `along` is not reset at points. A dash of 5 is 10
    // samples: a line of 24 is drawn over 0 to 10 and 20 to 24.
    if (dash > 0) {
        const float on = dash * kScale;
        float along = 0;
        bool drawing = true;
        std::vector<kv::Vec2> piece{points.front()};
        for (size_t i = 1; i < points.size(); ++i) {
            kv::Vec2 a = points[i - 1];
            const kv::Vec2 b = points[i];
            float left = std::hypot(b.x - a.x, b.y - a.y);
            while (left > 0) {
                const float step = std::min(left, on - along);
                const float len = std::hypot(b.x - a.x, b.y - a.y);
                const kv::Vec2 p = len > 0 ? kv::Vec2{a.x + (b.x - a.x) * step / len, a.y + (b.y - a.y) * step / len} : b;
                if (drawing) piece.push_back(p);
                a = p;
                left -= step;
                along += step;
                // The tolerance ends a dash that rounding left a hair short, instead of adding a
                // sliver of a step.
                if (along >= on - 1e-4f) {
                    along = 0;
                    if (drawing) pieces.push_back(piece);
                    drawing = !drawing;
                    piece = {a};
                }
            }
        }
        if (drawing && piece.size() > 1) pieces.push_back(piece);
    } else {
        pieces.push_back(points);
    }
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (kv::Vec2 p : points) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    Mask m;
    // The box reaches half the width past the points, plus a sample to spare, and is cut to the
    // canvas.
    m.x0 = std::max(0, static_cast<int>(std::floor(x0 - half - 1)));
    m.y0 = std::max(0, static_cast<int>(std::floor(y0 - half - 1)));
    m.w = std::min(w_, static_cast<int>(std::ceil(x1 + half + 1))) - m.x0;
    m.h = std::min(h_, static_cast<int>(std::ceil(y1 + half + 1))) - m.y0;
    if (m.w <= 0 || m.h <= 0) return;
    m.on.assign(static_cast<size_t>(m.w) * static_cast<size_t>(m.h), 0);
    auto mark = [&](const std::vector<kv::Vec2>& shape) {
        std::vector<kv::Vec2> local;
        for (kv::Vec2 p : shape) local.push_back({p.x - static_cast<float>(m.x0), p.y - static_cast<float>(m.y0)});
        Scan({local}, m.w, m.h, [&](int j, int i0, int i1) {
            std::fill(m.on.begin() + j * m.w + i0, m.on.begin() + j * m.w + i1, uint8_t{1});
        });
    };
    const int joinSides = std::clamp(static_cast<int>(half * 4), 8, 48);
    for (const auto& piece : pieces) {
        for (size_t i = 0; i < piece.size(); ++i) {
            // A disc at every point fills the notch at corners and rounds the ends, so each dash
            // also reaches half the width into its gaps.
            mark(Circle(piece[i], half, joinSides));
            if (i == 0) continue;
            const kv::Vec2 a = piece[i - 1], b = piece[i];
            const float len = std::hypot(b.x - a.x, b.y - a.y);
            if (len <= 0) continue;
            // Across the segment, half the width long: from (0, 0) to (10, 0) with half = 3 it is
            // (0, 3), giving a box from y = -3 to 3.
            const kv::Vec2 n{-(b.y - a.y) / len * half, (b.x - a.x) / len * half};
            mark({{a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}, {b.x - n.x, b.y - n.y}, {a.x - n.x, a.y - n.y}});
        }
    }
    for (int j = 0; j < m.h; ++j) {
        for (int i = 0; i < m.w; ++i) {
            if (m.on[static_cast<size_t>(j * m.w + i)]) Blend(m.x0 + i, m.y0 + j, colour, 1);
        }
    }
}

// The even-odd rule leaves the inner circle open: radius 20 and width 4 paint from 18 to 22. Once
// the width reaches twice the radius, the disc is full.
void MapCanvas::StrokeCircle(kv::Vec2 centre, float radius, float width, MapColour colour) {
    Fill({Circle(centre, radius + width * 0.5f, 96), Circle(centre, std::max(0.0f, radius - width * 0.5f), 96)}, colour);
}

float MapCanvas::TextWidth(std::string_view utf8, float pixelHeight, bool bold) {
    return kv::FontAtlas::Shared().MeasureLine(utf8, pixelHeight, bold);
}

// Paints one line with its top at `topLeft` and returns its width in picture pixels.
float MapCanvas::Text(std::string_view utf8, kv::Vec2 topLeft, float pixelHeight, MapColour colour, bool bold) {
    const kv::FontAtlas& font = kv::FontAtlas::Shared();
    const kv::Image& atlas = font.AtlasImage();
    const float px = pixelHeight * kScale;
    std::vector<kv::GlyphQuad> quads;
    // The glyphs are laid out y up on a baseline at 0; the picture's y runs down from the top.
    font.LayoutLine(utf8, {0, 0}, px, bold, quads);
    const float baseline = topLeft.y * kScale + font.Ascent(px);
    const float left = topLeft.x * kScale;
    // Blends the four texels around a point, whose centres lie at halves, hence the 0.5 taken off.
    // Texels outside the atlas count as empty. The index takes one byte per texel, so the atlas
    // must have a single channel.
    auto coverage = [&](float u, float v) {
        const float x = u * static_cast<float>(atlas.Width()) - 0.5f, y = v * static_cast<float>(atlas.Height()) - 0.5f;
        const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
        auto at = [&](int cx, int cy) -> float {
            if (cx < 0 || cy < 0 || cx >= atlas.Width() || cy >= atlas.Height()) return 0;
            return atlas.Pixels()[static_cast<size_t>(cy) * static_cast<size_t>(atlas.Width()) + static_cast<size_t>(cx)] / 255.0f;
        };
        return (at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx) * (1 - fy) + (at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx) * fy;
    };
    for (const kv::GlyphQuad& q : quads) {
        // Screen rows: the quad's max.y (y up) is its top.
        const float sx0 = left + q.min.x, sx1 = left + q.max.x;
        const float sy0 = baseline - q.max.y, sy1 = baseline - q.min.y;
        // A quad without area would divide by zero below.
        if (sx1 <= sx0 || sy1 <= sy0) continue;
        for (int j = std::max(0, static_cast<int>(std::floor(sy0))); j < std::min(h_, static_cast<int>(std::ceil(sy1))); ++j) {
            const float tv = (static_cast<float>(j) + 0.5f - sy0) / (sy1 - sy0);
            // Rounding outwards takes in border samples whose centres miss the quad; they would
            // read the atlas beyond this glyph.
            if (tv < 0 || tv > 1) continue;
            const float v = q.uvMin.y + (q.uvMax.y - q.uvMin.y) * tv;
            for (int i = std::max(0, static_cast<int>(std::floor(sx0))); i < std::min(w_, static_cast<int>(std::ceil(sx1))); ++i) {
                const float tu = (static_cast<float>(i) + 0.5f - sx0) / (sx1 - sx0);
                if (tu < 0 || tu > 1) continue;
                Blend(i, j, colour, coverage(q.uvMin.x + (q.uvMax.x - q.uvMin.x) * tu, v));
            }
        }
    }
    return font.MeasureLine(utf8, px, bold) / kScale;
}

// Each pixel is the mean of its samples, rounded down: 200, 200, 100 and 100 give 150. The canvas
// is unchanged, so painting may go on afterwards.
kv::Image MapCanvas::Finish() const {
    kv::Image out(width_, height_, 4);
    auto& px = out.Pixels();
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            for (int k = 0; k < 3; ++k) {
                int sum = 0;
                for (int dy = 0; dy < kScale; ++dy) {
                    for (int dx = 0; dx < kScale; ++dx) {
                        sum += rgb_[(static_cast<size_t>(y * kScale + dy) * static_cast<size_t>(w_) + static_cast<size_t>(x * kScale + dx)) * 3 + static_cast<size_t>(k)];
                    }
                }
                px[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(k)] =
                    static_cast<uint8_t>(sum / (kScale * kScale));
            }
            px[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4 + 3] = 255;
        }
    }
    return out;
}

}  // namespace GameCore::Tools
