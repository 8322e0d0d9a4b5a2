#pragma once
// Game and real clocks of the running runtime. Clocks are doubles so that long waits do not drift.

#include <cstdint>

namespace kv {

/// The clocks and time settings of one runtime. Game code reads them through the static `Time`.
struct TimeState {
    double time = 0;            // scaled seconds since start
    double unscaledTime = 0;    // real seconds since start
    double fixedTime = 0;       // scaled seconds consumed by physics steps
    double deltaTime = 0;       // scaled seconds of this frame (the step length inside a physics step)
    double unscaledDeltaTime = 0;
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;  // a long stall is not replayed in full
    double physicsAccumulator = 0;
    float timeScale = 1;
    int targetFrameRate = 60;
    int maxPhysicsStepsPerFrame = 8;
    uint64_t frameCount = 0;
    bool inPhysicsStep = false;
};

class Time {
public:
    /// Scaled seconds of this frame; 0 while the time scale is 0; the step length inside a physics step.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    /// Scaled seconds since start.
    static double GameTime();
    static double UnscaledTime();
    static float TimeScale();
    /// Negative scales are taken as 0.
    static void SetTimeScale(float scale);
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    static uint64_t FrameCount();

    /// The state behind the statics: that of the current runtime, or a process default when none runs.
    static TimeState& State();
};

}  // namespace kv
