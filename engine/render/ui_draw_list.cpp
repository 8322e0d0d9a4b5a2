#include "engine/render/ui_draw_list.h"

namespace kv {

void UiDrawList::AddQuad(UiSpace space, const Vec3 (&corners)[4], const Vec2 (&local)[4], const Vec2 (&uv)[4], Vec2 size,
                         const UiQuadStyle& style) {
    const Image* image = style.texture == UiTexture::None ? nullptr : style.image;
    const uint32_t index = static_cast<uint32_t>(QuadCount());
    if (batches_.empty() || batches_.back().space != space || batches_.back().image != image) {
        batches_.push_back({space, image, index, 0});
    }
    ++batches_.back().quadCount;
    // The style is the same at the four corners: written once, copied with each corner's own values.
    UiVertex v;
    v.color = style.color;
    v.shape = static_cast<float>(style.shape);
    v.radius = style.radius;
    v.mask = static_cast<float>(style.mask);
    v.fill = style.fill;
    v.size = size;
    v.texture = static_cast<float>(style.texture);
    v.thickness = style.thickness;
    // Four copies in one growth step, then each corner's own values.
    const size_t first = vertices_.size();
    vertices_.insert(vertices_.end(), 4, v);
    UiVertex* out = vertices_.data() + first;
    for (int i = 0; i < 4; ++i) {
        out[i].position = corners[i];
        out[i].local = local[i];
        out[i].uv = uv[i];
    }
}

void UiDrawList::AddScreenQuad(Vec2 min, Vec2 max, const UiQuadStyle& style, Vec2 lmin, Vec2 lmax, Vec2 uvMin, Vec2 uvMax,
                               Vec2 size) {
    const Vec3 corners[4] = {{min.x, min.y, 0}, {max.x, min.y, 0}, {max.x, max.y, 0}, {min.x, max.y, 0}};
    const Vec2 local[4] = {{lmin.x, lmin.y}, {lmax.x, lmin.y}, {lmax.x, lmax.y}, {lmin.x, lmax.y}};
    // Image rows run top-down, screen y runs up: the top of the quad takes the top of the image.
    const Vec2 uv[4] = {{uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}, {uvMin.x, uvMin.y}};
    // A negative width means no size was given; a cropped quad must pass its element's full size
    // instead.
    if (size.x < 0) size = max - min;
    AddQuad(UiSpace::Screen, corners, local, uv, size, style);
}

}  // namespace kv
