#pragma once

namespace GameCore {
/// The player ship's components: input, movement, probe, bobbing, boat animation, clamper, camera.
void RegisterPlayerTypes();
}
