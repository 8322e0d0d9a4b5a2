/*
 * Writes text and colour to one label and fades it with tweens on that colour, while a fainter
 * copy behind it is kept in step late in each frame. When a fade-out ends, the instance is given
 * back through its pool if SetPool named one, otherwise by switching its object off.
 */
#include "game/libraries/floating_text/floating_canvas.h"
#include "engine/core/placement.h"

#include "engine/core/scene_object.h"
#include "engine/tween/tween_service.h"
#include "game/libraries/floating_text/floating_text_helper.h"
#include "game/libraries/floating_text/text_pool.h"

namespace FloatingText {

void FloatingCanvas::SetText(const std::string& str) {
    // assign() keeps the label's buffer, so a pooled text reused for a number allocates nothing.
    if (text) text->text.assign(str);
}

void FloatingCanvas::OnLateUpdate() {
    kv::UiText* label = text.Get();
    kv::UiText* back = shadow.Get();
    if (!label || !back) return;
    if (back->text != label->text) back->text.assign(label->text);
    // A label at full opacity gives a shadow of 0.85, and one faded to 0.5 gives 0.425.
    back->color.a = label->color.a * 0.85f;
}

void FloatingCanvas::SetTextColor(kv::Rgba col) {
    if (text) text->color = col;
}

void FloatingCanvas::FadeInInTime(float time, kv::Ease ease, std::function<void()> onComplete) {
    // Without a label onComplete is dropped uncalled, so nothing chained to the fade-in starts.
    if (!text) return;
    const kv::Rgba c = text->color;
    text->color = {c.r, c.g, c.b, 0};
    FloatingTextHelper::AnimateColor(*text, c, time).SetEase(ease).OnComplete(std::move(onComplete));
}

void FloatingCanvas::FadeOutInTime(float time, kv::Ease ease, float delay) {
    if (!text) return;
    const kv::Rgba c = text->color;
    FloatingTextHelper::AnimateColor(*text, {c.r, c.g, c.b, 0}, time)
        .SetEase(ease)
        .SetDelay(delay)
        .OnComplete([this] {
            if (pool_) {
                pool_->SwitchOff(copy_);
            } else {
                Owner().SetActive(false);
            }
        });
}

}  // namespace FloatingText
