#include "game/libraries/floating_text/floating_text_helper.h"
#include "engine/core/placement.h"

#include "engine/render/render_system.h"
#include "engine/tween/tween_service.h"

namespace FloatingText {

kv::Tween FloatingTextHelper::AnimateColor(kv::UiText& target, kv::Rgba endValue, float duration) {
    kv::UiText* label = &target;
    // Only seen: while nothing draws the frames, the fade writes only its end. It writes the whole colour,
    // so a newer fade of the same label (a text taken over) covers it.
    return kv::Tweens::To([label] { return label->color; }, [label](kv::Rgba c) { label->color = c; }, endValue,
                          duration, label)
        .SetWrites(&label->color)
        .SetEndsOnly(!kv::RenderSystem::CurrentDraws());
}

}  // namespace FloatingText
