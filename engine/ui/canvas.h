#pragma once
// Canvas: the root of an interface. Screen-space canvases cover the window and scale with its height;
// world-space canvases (health bars over ships) live in the scene.

#include "engine/core/component.h"
#include "engine/math/vec2.h"

namespace kv {

enum class CanvasMode { ScreenSpace, WorldSpace };

class Canvas : public Component {
    KV_COMPONENT(Canvas)
public:
    static void Describe(Schema<Canvas>& s);

    CanvasMode mode = CanvasMode::ScreenSpace;
    /// Interface units per screen height: a window of this height draws at scale 1.
    float referenceHeight = 960;
    /// Higher orders draw above lower ones and take touches first.
    int sortOrder = 0;

    /// Screen pixels per interface unit for the current screen.
    float ScaleFactor() const;
};

}  // namespace kv

KV_ENUM_NAMES(kv::CanvasMode, "ScreenSpace", "WorldSpace")
