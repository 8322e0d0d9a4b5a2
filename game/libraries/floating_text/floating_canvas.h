#pragma once
// FloatingCanvas: one pooled floating text. Its label's colour, opacity included, is what the fades
// animate: a fade-in ends on the colour the label has when it begins.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/math/rgba.h"
#include "engine/tween/ease_names.h"
#include "engine/ui/ui_text.h"

namespace FloatingText {

class TextPool;

class FloatingCanvas : public kv::Component {
    KV_COMPONENT(FloatingCanvas)
public:
    static void Describe(kv::Schema<FloatingCanvas>& s) {
        s.Field("text", &FloatingCanvas::text);
        s.Field("shadow", &FloatingCanvas::shadow);
    }

    void SetText(const std::string& str);
    void SetTextColor(kv::Rgba col);
    /// From transparent (applied at once) to the label's colour now; then `onComplete`.
    void FadeInInTime(float time, kv::Ease ease, std::function<void()> onComplete);
    /// To transparent after `delay`; then the instance goes off (its pool's copy, or its object).
    void FadeOutInTime(float time, kv::Ease ease, float delay);

    kv::UiText* Label() const { return text.Get(); }

    /// Keeps the shadow label (if any) on the label's text and opacity.
    void OnLateUpdate() override;

    /// Set by a pool that keeps its copies' on/off itself: the end of a fade tells it.
    void SetPool(TextPool* pool, uint32_t copy) {
        pool_ = pool;
        copy_ = copy;
    }
    /// Its index among its pool's copies (set by SetPool).
    uint32_t PoolCopy() const { return copy_; }

private:
    kv::Ref<kv::UiText> text;
    /// Optional dark copy behind the label, so numbers read over sails and foam alike.
    kv::Ref<kv::UiText> shadow;
    TextPool* pool_ = nullptr;
    uint32_t copy_ = 0;
};

}  // namespace FloatingText
