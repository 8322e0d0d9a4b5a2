#pragma once
// A keyframed float curve: cubic Hermite segments between keys, flat beyond the ends.

#include <memory>
#include <vector>

namespace kv {

/// Tangents are slopes (value per unit of time); +-infinity on either side of a segment makes it a step.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class Curve {
public:
    Curve();
    /// Keys are sorted by time; of several keys at the same time the first given is kept.
    explicit Curve(std::vector<Keyframe> keys);

    /// 0 for no key, the key's value for one; the first or last value outside the keys.
    /// Between keys a and b: Hermite with a.outTangent and b.inTangent; a step holds a.value until b.time.
    /// Does not allocate.
    float Evaluate(float t) const;

    const std::vector<Keyframe>& Keys() const { return keys_ ? *keys_ : NoKeys(); }
    /// Inserted in time order; ignored when a key already sits at that time.
    void AddKey(Keyframe key);

    static Curve Constant(float v, float t0 = 0, float t1 = 1);
    /// A straight line: both tangents are the slope (0 when t0 == t1).
    static Curve Linear(float t0, float v0, float t1, float v1);
    /// Flat at both ends (zero tangents).
    static Curve EaseInOut(float t0, float v0, float t1, float v1);

private:
    // Copies share their keys until one of them adds a key: the pooled copies of a template (a thousand
    // cannon balls) read one array instead of one each.
    std::shared_ptr<const std::vector<Keyframe>> keys_;
    static const std::vector<Keyframe>& NoKeys();
};

}  // namespace kv
