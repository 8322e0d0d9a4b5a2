#pragma once
// RenderDemo: a busy sea built in code, for looking at the renderer and measuring it: the player's boat,
// nine enemy ships (one sinking, one with a view cone, one with cannons), islands, rocks, buoys, a crate,
// cannon balls, explosions, splashes and smoke, health bars over the ships, the level's interface and a
// joystick being dragged. Used by `korvessa --demo` and the renderer's test.

#include "engine/core/runtime.h"

namespace kv {

struct RenderDemoOptions {
    int enemyShips = 9;
    /// Ships sail and the joystick turns; off: a still picture.
    bool animate = true;
};

class RenderDemo {
public:
    /// Builds the demo into the runtime's active scene (one is made when there is none).
    static void Build(Runtime& runtime, const RenderDemoOptions& options = {});
};

}  // namespace kv
