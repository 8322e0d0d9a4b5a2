/*
 * Finds the rectangle that places a graphic on its own object.
 */
#include "engine/ui/ui_graphic.h"

#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"

namespace kv {

UiRect* UiGraphic::Rect() const { return Owner().GetComponent<UiRect>(); }

}  // namespace kv
