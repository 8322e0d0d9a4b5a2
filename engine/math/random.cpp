#include "engine/math/random.h"

#include <chrono>
#include <random>

namespace kv {

void Rng::Seed(uint64_t seed) {
    state_ = 0;
    NextU32();
    state_ += seed;
    NextU32();
}

uint32_t Rng::NextU32() {
    const uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Rng::Value() {
    // Over 2^32 - 1, not 2^32, so that 1 itself can come out.
    return static_cast<float>(double(NextU32()) / 4294967295.0);
}

float Rng::Range(float minInclusive, float maxInclusive) {
    const double u = double(NextU32()) / 4294967295.0;
    // Weighted ends rather than min + span * u: exact at both ends even when the span swallows min.
    const double v = double(minInclusive) * (1.0 - u) + double(maxInclusive) * u;
    const float lo = minInclusive < maxInclusive ? minInclusive : maxInclusive;
    const float hi = minInclusive < maxInclusive ? maxInclusive : minInclusive;
    return Mathf::Clamp(static_cast<float>(v), lo, hi);
}

int Rng::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<uint32_t>(int64_t(maxExclusive) - int64_t(minInclusive));
    // Multiply-shift with rejection of the short first run of low products (Lemire): no modulo bias.
    uint64_t m = uint64_t(NextU32()) * span;
    auto low = static_cast<uint32_t>(m);
    if (low < span) {
        const uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = uint64_t(NextU32()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(int64_t(minInclusive) + int64_t(m >> 32));
}

namespace {

// Range(-1, 1) of one raw draw, to the bit: its weighted ends are -(1 - u) + u, which lies within the
// bounds already, so the clamp has nothing to do.
inline float Signed(uint32_t raw) {
    const double u = double(raw) / 4294967295.0;
    return static_cast<float>(-1.0 * (1.0 - u) + 1.0 * u);
}

}  // namespace

Vec3 Rng::InsideUnitSphere() {
    // Rejection keeps to +, * and compares, which round the same everywhere (no sin or cos). A try whose
    // x and y alone lie outside fails whatever z is (adding z * z cannot bring the rounded sum back
    // down), so its z is only stepped over.
    for (;;) {
        const float x = Signed(NextU32());
        const float y = Signed(NextU32());
        const float xy = x * x + y * y;
        if (xy > 1.0f) {
            Skip();
            continue;
        }
        const float z = Signed(NextU32());
        const Vec3 p{x, y, z};
        if (p.SqrLength() <= 1.0f) return p;
    }
}

Vec2 Rng::InsideUnitCircle() {
    for (;;) {
        const Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrLength() <= 1.0f) return p;
    }
}

Vec3 Rng::OnUnitSphere() {
    for (;;) {
        const Vec3 p = InsideUnitSphere();
        const float sq = p.SqrLength();
        // Points near the centre have a poorly rounded direction.
        if (sq > 1e-4f) return p / std::sqrt(sq);
    }
}

Rng& Random::Global() {
    static Rng rng;
    return rng;
}

void Random::Seed(uint64_t seed) { Global().Seed(seed); }

void Random::SeedFromClock() {
    std::random_device device;
    const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    Global().Seed(now ^ (uint64_t(device()) << 32) ^ device());
}

float Random::Value() { return Global().Value(); }
float Random::Range(float minInclusive, float maxInclusive) { return Global().Range(minInclusive, maxInclusive); }
int Random::Range(int minInclusive, int maxExclusive) { return Global().Range(minInclusive, maxExclusive); }
Vec3 Random::InsideUnitSphere() { return Global().InsideUnitSphere(); }
Vec2 Random::InsideUnitCircle() { return Global().InsideUnitCircle(); }
Vec3 Random::OnUnitSphere() { return Global().OnUnitSphere(); }

}  // namespace kv
