#pragma once
// Canvas: the root of an interface. Screen-space canvases cover the window and scale so that the
// reference area fits inside it; world-space canvases (health bars over ships) live in the scene.

#include "engine/core/component.h"
#include "engine/math/vec2.h"

namespace kv {

enum class CanvasMode { ScreenSpace, WorldSpace };

class Canvas : public Component {
    KV_COMPONENT(Canvas)
public:
    static void Describe(Schema<Canvas>& s);

    CanvasMode mode = CanvasMode::ScreenSpace;
    /// The interface's design area in units: a window of this size draws at scale 1. A window of
    /// another shape scales by the tighter of its two sides, so the whole area stays on screen.
    float referenceWidth = 540;
    float referenceHeight = 960;
    /// Higher orders draw above lower ones and take touches first.
    int sortOrder = 0;

    /// Screen pixels per interface unit for the current screen.
    float ScaleFactor() const;
};

}  // namespace kv

KV_ENUM_NAMES(kv::CanvasMode, "ScreenSpace", "WorldSpace")
