/*
 * Maps a tween's time fraction to its eased fraction, one formula per easing. The out-of-line
 * evaluator settles both ends first, so the formulas only see t strictly between 0 and 1 and need
 * not hit the ends exactly themselves. Out forms are In forms turned about the centre, and InOut
 * forms join a half-size copy of each at t = 0.5, where both give 0.5. The power, bounce and flash
 * families share the helpers above the evaluator.
 */
#include "engine/tween/ease.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace kv {
namespace {

constexpr float kPi = Mathf::PI;
constexpr float kBack = 1.70158f;           // the usual 10% overshoot of the back curves
constexpr float kBackInOut = kBack * 1.525f;
// Turns the 10t inside the sine into an angle, giving one swing per 0.3 of the time; the InOut
// form below, with 20t, swings once per 0.225.
constexpr float kElastic = 2.0f * kPi / 3.0f;
constexpr float kElasticInOut = 2.0f * kPi / 4.5f;
constexpr int kFlashSwings = 5;  // odd, so the last swing lands on the end

float OutBounce(float t) {
    // n is d squared, so the first arc reaches 1 exactly at t = 1/d. Each later arc is the same
    // parabola shifted to dip to 1 - 1/4, 1 - 1/16 and 1 - 1/64, and neighbouring arcs meet at 1.
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Up and down between 0 and 1 at an even pace, ending on 1.
float Flash(float t) {
    // At t = 0.3, s is 1.5: the second swing, running down, is half done and gives 0.5. Should an
    // eased t round up to 1, s is 5 and the odd swing gives 1 - 0 = 1.
    const float s = t * kFlashSwings;
    const float swing = std::floor(s);
    const float f = s - swing;
    return (static_cast<int>(swing) % 2 == 0) ? f : 1.0f - f;
}

// Plain repeated multiplication, which also takes the negative base that InOutPow's factor never
// needs but costs nothing to allow.
float Pow(float t, int n) {
    float r = 1.0f;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}
float InPow(float t, int n) { return Pow(t, n); }
float OutPow(float t, int n) { return 1.0f - Pow(1.0f - t, n); }
float InOutPow(float t, int n) {
    // The factor 2^(n-1) brings the first half to 0.5 at the middle. For n = 3, t = 0.25 gives
    // 4/64 = 1/16 and t = 0.75 gives the mirrored 15/16.
    return t < 0.5f ? Pow(2.0f, n - 1) * Pow(t, n) : 1.0f - Pow(-2.0f * t + 2.0f, n) / 2.0f;
}

}  // namespace

float detail::EvaluateOutOfLine(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // NaN too
    // Several formulas depend on these two exits: InExpo would start at 2^-10 instead of 0, and
    // InCirc would take the root of a negative number past 1.
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine: return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) / 2.0f;
        case Ease::InQuad: return InPow(t, 2);
        // Evaluate in the header repeats this curve inline, so a change to one must be made in the
        // other.
        case Ease::OutQuad: return OutPow(t, 2);
        case Ease::InOutQuad: return InOutPow(t, 2);
        case Ease::InCubic: return InPow(t, 3);
        case Ease::OutCubic: return OutPow(t, 3);
        case Ease::InOutCubic: return InOutPow(t, 3);
        case Ease::InQuart: return InPow(t, 4);
        case Ease::OutQuart: return OutPow(t, 4);
        case Ease::InOutQuart: return InOutPow(t, 4);
        case Ease::InQuint: return InPow(t, 5);
        case Ease::OutQuint: return OutPow(t, 5);
        case Ease::InOutQuint: return InOutPow(t, 5);
        case Ease::InExpo: return std::exp2(10.0f * t - 10.0f);
        case Ease::OutExpo: return 1.0f - std::exp2(-10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::exp2(20.0f * t - 10.0f) / 2.0f : (2.0f - std::exp2(-20.0f * t + 10.0f)) / 2.0f;
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                            : (std::sqrt(1.0f - Pow(-2.0f * t + 2.0f, 2)) + 1.0f) / 2.0f;
        case Ease::InElastic:
            // The offset puts the sine at -1 when t = 1, which makes the curve arrive at 1;
            // OutElastic's 0.75 does the same for its start at 0.
            return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElastic);
        case Ease::OutElastic:
            return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * kElastic) + 1.0f;
        case Ease::InOutElastic:
            return t < 0.5f ? -(std::exp2(20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOut)) / 2.0f
                            : std::exp2(-20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOut) / 2.0f +
                                  1.0f;
        // The squared term wins early on and pulls the curve below 0: t = 0.5 gives about -0.088.
        // OutBack mirrors this, reaching about 1.088 there.
        case Ease::InBack: return (kBack + 1.0f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            const float u = 2.0f * t;
            if (t < 0.5f) return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) / 2.0f;
            const float v = u - 2.0f;
            return (v * v * ((kBackInOut + 1.0f) * v + kBackInOut) + 2.0f) / 2.0f;
        }
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            // Each half runs a full bounce on doubled time: t = 0.25 uses OutBounce(0.5), and t =
            // 0.75 uses the same value for the upper half.
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
        case Ease::Flash: return Flash(t);
        // These forms ease the time, not the result: t = 0.5 becomes 0.25, only a quarter into the
        // second swing, giving 0.75.
        case Ease::InFlash: return Flash(t * t);
        case Ease::OutFlash: return Flash(OutPow(t, 2));
        case Ease::InOutFlash: return Flash(InOutPow(t, 2));
    }
    // Reached only by a value outside the enumeration, which then moves linearly.
    return t;
}

const char* EaseName(Ease ease) {
    // Indexed by the enum's value, so the order must follow Ease. A name left out would shift
    // those after it and leave a null pointer at the end.
    static constexpr const char* kNames[kEaseCount] = {
        "Linear",
        "InSine", "OutSine", "InOutSine",
        "InQuad", "OutQuad", "InOutQuad",
        "InCubic", "OutCubic", "InOutCubic",
        "InQuart", "OutQuart", "InOutQuart",
        "InQuint", "OutQuint", "InOutQuint",
        "InExpo", "OutExpo", "InOutExpo",
        "InCirc", "OutCirc", "InOutCirc",
        "InElastic", "OutElastic", "InOutElastic",
        "InBack", "OutBack", "InOutBack",
        "InBounce", "OutBounce", "InOutBounce",
        "Flash", "InFlash", "OutFlash", "InOutFlash",
    };
    const int i = static_cast<int>(ease);
    return (i >= 0 && i < kEaseCount) ? kNames[i] : "?";
}

}  // namespace kv
