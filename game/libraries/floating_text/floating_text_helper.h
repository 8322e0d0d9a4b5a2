#pragma once
// FloatingTextHelper: the colour animation of a label that the floating texts fade with.

#include "engine/math/rgba.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_text.h"

namespace FloatingText {

class FloatingTextHelper {
public:
    /// Animates `target`'s colour from what it is when the tween starts to `endValue`; linked to the
    /// label, so it ends with it.
    static kv::Tween AnimateColor(kv::UiText& target, kv::Rgba endValue, float duration);
};

}  // namespace FloatingText
