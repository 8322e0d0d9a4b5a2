#include "engine/ui/ui_raycast.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_rect.h"

namespace kv {

std::vector<UiGraphic*> UiRaycast::RaycastAll(Vec2 point) {
    std::vector<UiGraphic*> hits;
    Runtime* r = Runtime::CurrentOrNull();
    if (!r) return hits;
    std::vector<Canvas*> canvases;
    for (Canvas* c : r->FindAll<Canvas>()) {
        // Root canvases only (as drawn): a canvas inside another is part of it.
        const SceneObject* parent = c->Owner().Parent();
        bool nested = parent && parent->GetComponentInParent<Canvas>() != nullptr;
        if (c->IsActiveAndEnabled() && c->mode == CanvasMode::ScreenSpace && !nested) canvases.push_back(c);
    }
    // Top canvas first; within a canvas, what comes later in the hierarchy is drawn on top.
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder > b->sortOrder; });
    for (Canvas* c : canvases) {
        auto graphics = c->Owner().GetComponentsInChildren<UiGraphic>();
        for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
            UiGraphic* g = *it;
            if (!g->raycastTarget || !g->IsActiveAndEnabled()) continue;
            UiRect* rect = g->Rect();
            if (rect && rect->GetScreenRect().Contains(point)) hits.push_back(g);
        }
    }
    return hits;
}

bool UiRaycast::IsOverUi(Vec2 point) { return !RaycastAll(point).empty(); }

}  // namespace kv
