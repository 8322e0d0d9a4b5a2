/*
 * Evaluates keyframed curves and builds the common shapes. The constructor sorts the keys and
 * drops duplicate times, and AddKey keeps that order, so Evaluate can search by time. Key arrays
 * are never changed once stored: AddKey swaps in a new one, leaving curves that share the old one
 * as they were. A null keys_ stands for no keys.
 */
#include "engine/math/curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kv {

Curve::Curve() = default;

Curve::Curve(std::vector<Keyframe> keys) {
    // The stable sort keeps keys of equal time in the order given, and unique keeps the first of
    // each run.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    keys.erase(std::unique(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
               keys.end());
    if (!keys.empty()) keys_ = std::make_shared<const std::vector<Keyframe>>(std::move(keys));
}

const std::vector<Keyframe>& Curve::NoKeys() {
    static const std::vector<Keyframe> none;
    return none;
}

void Curve::AddKey(Keyframe key) {
    const std::vector<Keyframe>& keys = Keys();
    // The first key not earlier than key.time is either the duplicate or the place to insert: with
    // keys at 0, 1 and 3, time 2 lands before 3.
    const auto at = std::lower_bound(keys.begin(), keys.end(), key.time,
                                     [](const Keyframe& k, float t) { return k.time < t; });
    if (at != keys.end() && at->time == key.time) return;
    // A copy of its own: other curves may share the keys.
    auto grown = std::make_shared<std::vector<Keyframe>>();
    grown->reserve(keys.size() + 1);
    grown->insert(grown->end(), keys.begin(), at);
    grown->push_back(key);
    grown->insert(grown->end(), at, keys.end());
    // This may free the old array, so everything read through keys must be copied before it.
    keys_ = std::move(grown);
}

float Curve::Evaluate(float t) const {
    if (!keys_) return 0.0f;
    const std::vector<Keyframe>& keys = *keys_;
    // The negated tests also send NaN to the first value, and a lone key always returns by one of
    // them.
    if (!(t > keys.front().time)) return keys.front().value;
    if (!(t < keys.back().time)) return keys.back().value;

    // First key strictly after t; keys.front().time < t < keys.back().time, so both neighbours exist.
    // Two keys (most curves) leave no choice.
    const auto next = keys.size() == 2 ? keys.begin() + 1
                                        : std::upper_bound(keys.begin(), keys.end(), t,
                                                           [](float v, const Keyframe& k) { return v < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    // Infinite tangents must leave before the Hermite sum, which they would turn infinite or NaN.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;

    const float dt = b.time - a.time;
    const float s = (t - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Tangents are slopes per unit of time, hence the factor dt. EaseInOut(0, 0, 1, 10) at 0.25
    // has h01 = 0.15625 and gives 1.5625.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

Curve Curve::Constant(float v, float t0, float t1) {
    return Curve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // With equal times the constructor keeps only the first key, so the curve is v0 throughout.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
    return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

}  // namespace kv
