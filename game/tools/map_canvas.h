#pragma once
// MapCanvas: a small software painter for the level maps: filled shapes, strokes and text from the
// engine's font atlas, drawn at twice the size and averaged down, so edges and letters come out smooth
// without a graphics device. Coordinates are the picture's pixels, y down.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/vec2.h"
#include "engine/render/image.h"

namespace GameCore::Tools {

struct MapColour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

class MapCanvas {
public:
    MapCanvas(int width, int height, MapColour background);

    int Width() const { return width_; }
    int Height() const { return height_; }

    /// The area inside an odd number of the contours (so a ring is two circles).
    void Fill(const std::vector<std::vector<kv::Vec2>>& contours, MapColour colour);
    void Fill(const std::vector<kv::Vec2>& polygon, MapColour colour) {
        Fill(std::vector<std::vector<kv::Vec2>>{polygon}, colour);
    }
    void FillCircle(kv::Vec2 centre, float radius, MapColour colour);
    /// A line of `width` through the points with round joins; `dash` > 0 draws dashes of that length.
    void Stroke(const std::vector<kv::Vec2>& points, float width, MapColour colour, bool closed = false, float dash = 0);
    void StrokeCircle(kv::Vec2 centre, float radius, float width, MapColour colour);

    /// One line of text whose top left is `topLeft`; returns its width.
    float Text(std::string_view utf8, kv::Vec2 topLeft, float pixelHeight, MapColour colour, bool bold = false);
    static float TextWidth(std::string_view utf8, float pixelHeight, bool bold = false);

    /// The picture at its own size, RGBA.
    kv::Image Finish() const;

    /// A circle as a polygon, for contours.
    static std::vector<kv::Vec2> Circle(kv::Vec2 centre, float radius, int sides = 48);

private:
    void Blend(int x, int y, MapColour colour, float coverage);

    int width_, height_;
    int w_, h_;  // the drawing's own size: twice the picture's
    std::vector<uint8_t> rgb_;
};

}  // namespace GameCore::Tools
