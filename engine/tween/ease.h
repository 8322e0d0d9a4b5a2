#pragma once
// Easing curves: how far along its change a tween is at each fraction of its time.

namespace kv {

/// The standard list. Flash curves swing between start and end five times before settling on the end;
/// their In/Out/InOut forms speed the swings up, slow them down, or both.
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    Flash, InFlash, OutFlash, InOutFlash,
};

/// The number of easings, for tables over all of them.
constexpr int kEaseCount = static_cast<int>(Ease::InOutFlash) + 1;

/// The eased fraction for t in [0, 1]: exactly 0 at t <= 0 and exactly 1 at t >= 1 for every easing.
/// Elastic and back curves leave [0, 1] in between.
namespace detail {
float EvaluateOutOfLine(Ease ease, float t);
}
// The default easing and the linear one inline (every running tween eases every frame), the same floats.
inline float Evaluate(Ease ease, float t) {
    if (ease == Ease::OutQuad && t > 0.0f && t < 1.0f) {
        const float u = 1.0f - t;
        return 1.0f - u * u;
    }
    return detail::EvaluateOutOfLine(ease, t);
}

/// "OutQuad" and so on, for messages and data files; "?" for a value outside the list.
const char* EaseName(Ease ease);

}  // namespace kv
