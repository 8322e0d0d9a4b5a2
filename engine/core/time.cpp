/*
 * Forwards the static clock accessors to the state State() returns, narrowing frame and step
 * lengths to float while the running totals stay double.
 */
#include "engine/core/time.h"

#include <algorithm>

namespace kv {

float Time::DeltaTime() { return static_cast<float>(State().deltaTime); }
float Time::UnscaledDeltaTime() { return static_cast<float>(State().unscaledDeltaTime); }
float Time::FixedDeltaTime() { return static_cast<float>(State().fixedDeltaTime); }
void Time::SetFixedDeltaTime(float seconds) {
    // Zero, negative and NaN fail this test, so the previous step length stays in force.
    if (seconds > 0) State().fixedDeltaTime = seconds;
}
double Time::GameTime() { return State().time; }
double Time::UnscaledTime() { return State().unscaledTime; }
float Time::TimeScale() { return State().timeScale; }
// NaN also becomes 0, since std::max keeps its first argument when the comparison fails.
void Time::SetTimeScale(float scale) { State().timeScale = std::max(0.0f, scale); }
int Time::TargetFrameRate() { return State().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }
uint64_t Time::FrameCount() { return State().frameCount; }

}  // namespace kv
