#include "engine/ui/canvas.h"

#include "engine/core/viewport.h"

#include <algorithm>

namespace kv {

void Canvas::Describe(Schema<Canvas>& s) {
    s.Field("mode", &Canvas::mode);
    s.Field("referenceWidth", &Canvas::referenceWidth);
    s.Field("referenceHeight", &Canvas::referenceHeight);
    s.Field("sortOrder", &Canvas::sortOrder);
}

float Canvas::ScaleFactor() const {
    if (mode == CanvasMode::WorldSpace || referenceHeight <= 0) return 1;
    const Vec2 screen = Viewport::CurrentScreenSize();
    const float byHeight = screen.y / referenceHeight;
    // A phone narrower than the reference would clip the sides if the height alone set the scale.
    if (referenceWidth <= 0) return byHeight;
    return std::min(byHeight, screen.x / referenceWidth);
}

}  // namespace kv
