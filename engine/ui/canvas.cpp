#include "engine/ui/canvas.h"

#include "engine/core/viewport.h"

namespace kv {

void Canvas::Describe(Schema<Canvas>& s) {
    s.Field("mode", &Canvas::mode);
    s.Field("referenceHeight", &Canvas::referenceHeight);
    s.Field("sortOrder", &Canvas::sortOrder);
}

float Canvas::ScaleFactor() const {
    if (mode == CanvasMode::WorldSpace || referenceHeight <= 0) return 1;
    return Viewport::CurrentScreenSize().y / referenceHeight;
}

}  // namespace kv
