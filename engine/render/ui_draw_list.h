#pragma once
// UiDrawList: the interface of one frame as quads, in drawing order, grouped into batches that share a
// space (screen pixels, or world units drawn in 3D) and a texture. Built by UiDrawing, drawn by the
// renderer, read by tests.

#include <cstdint>
#include <vector>

#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/render/image.h"

namespace kv {

enum class UiSpace : uint8_t { Screen, World };

/// Shapes drawn by the interface shader (signed distances, anti-aliased).
enum class UiShape : uint8_t { Rectangle = 0, RoundedRectangle = 1, Circle = 2, Ring = 3 };
/// 0: none (horizontal and vertical fills crop the quad itself), 1: radial, clockwise from the top.
enum class UiMask : uint8_t { None = 0, Radial = 1 };
enum class UiTexture : uint8_t { None = 0, Rgba = 1, Coverage = 2 };

struct UiVertex {
    Vec3 position;
    /// 0..1 across the whole element (also where a fill crops it), for shapes and masks.
    Vec2 local;
    Vec2 uv;
    Rgba color;
    float shape = 0, radius = 0, mask = 0, fill = 1;
    /// The element's size in its own units, for distances in the shader.
    Vec2 size;
    float texture = 0, thickness = 0;
};

struct UiQuadStyle {
    Rgba color = Rgba::White();
    UiShape shape = UiShape::Rectangle;
    /// Corner radius (rounded rectangle) in the element's units.
    float radius = 0;
    /// Ring line width in the element's units.
    float thickness = 0;
    UiMask mask = UiMask::None;
    float fill = 1;
    UiTexture texture = UiTexture::None;
    const Image* image = nullptr;
};

struct UiBatch {
    UiSpace space = UiSpace::Screen;
    const Image* image = nullptr;
    uint32_t firstQuad = 0;
    uint32_t quadCount = 0;
};

class UiDrawList {
public:
    void Clear() {
        vertices_.clear();
        batches_.clear();
    }
    /// Corners in order bottom-left, bottom-right, top-right, top-left; `local` and `uv` likewise.
    void AddQuad(UiSpace space, const Vec3 (&corners)[4], const Vec2 (&local)[4], const Vec2 (&uv)[4], Vec2 size,
                 const UiQuadStyle& style);
    /// An axis-aligned screen quad covering `min..max`, local 0..1 unless given.
    void AddScreenQuad(Vec2 min, Vec2 max, const UiQuadStyle& style, Vec2 localMin = {0, 0}, Vec2 localMax = {1, 1},
                       Vec2 uvMin = {0, 0}, Vec2 uvMax = {1, 1}, Vec2 size = {-1, -1});

    const std::vector<UiVertex>& Vertices() const { return vertices_; }
    const std::vector<UiBatch>& Batches() const { return batches_; }
    size_t QuadCount() const { return vertices_.size() / 4; }
    /// The four corners of quad i.
    const UiVertex* Quad(size_t i) const { return &vertices_[i * 4]; }

private:
    std::vector<UiVertex> vertices_;
    std::vector<UiBatch> batches_;
};

}  // namespace kv
