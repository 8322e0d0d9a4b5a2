#pragma once
// Random numbers that repeat exactly for a seed on every machine: PCG32 (XSH-RR) and integer-only
// sampling, never std:: distributions (their outputs differ between standard libraries).

#include <cstdint>

#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace kv {

/// One stream of numbers. Default-constructed streams start from seed 0.
class Rng {
public:
    Rng() { Seed(0); }
    explicit Rng(uint64_t seed) { Seed(seed); }

    void Seed(uint64_t seed);
    /// The next raw 32 bits.
    uint32_t NextU32();
    /// Where the stream stands: two streams that agree here draw the same numbers from now on.
    uint64_t State() const { return state_; }

    /// Uniform in [0, 1], both ends included.
    float Value();
    /// Uniform between the two bounds, both included; the bounds may come in either order.
    float Range(float minInclusive, float maxInclusive);
    /// Uniform in [min, max) without bias; min when max <= min.
    int Range(int minInclusive, int maxExclusive);
    /// A point inside or on the unit sphere, uniform by volume.
    Vec3 InsideUnitSphere();
    /// A point inside or on the unit circle, uniform by area.
    Vec2 InsideUnitCircle();
    /// A unit vector, uniform over directions.
    Vec3 OnUnitSphere();

private:
    static constexpr uint64_t kMultiplier = 6364136223846793005ULL;
    // The reference generator's default stream (sequence 54), so seeded outputs can be checked against it.
    static constexpr uint64_t kIncrement = (54ULL << 1) | 1ULL;
    /// Steps over one raw draw without making it.
    void Skip() { state_ = state_ * kMultiplier + kIncrement; }

    uint64_t state_ = 0;
};

/// The process-wide stream that game code draws from. It starts from seed 0 (runs repeat unless seeded);
/// the app seeds it once at start, tests and autoplay with a fixed seed. Main thread only.
class Random {
public:
    static void Seed(uint64_t seed);
    /// Seeds from the clock and the system's entropy, for a run that differs each time.
    static void SeedFromClock();
    static float Value();
    static float Range(float minInclusive, float maxInclusive);
    static int Range(int minInclusive, int maxExclusive);
    static Vec3 InsideUnitSphere();
    static Vec2 InsideUnitCircle();
    static Vec3 OnUnitSphere();
    /// The shared stream itself.
    static Rng& Global();
};

}  // namespace kv
