#pragma once
// UiGraphic: the drawn part of an interface element (image or text), on an object with a UiRect.

#include "engine/core/component.h"
#include "engine/math/rgba.h"

namespace kv {

class UiRect;

class UiGraphic : public Component {
public:
    template <class S>
    static void Describe(S& s) {
        s.Field("color", &UiGraphic::color);
        s.Field("raycastTarget", &UiGraphic::raycastTarget);
    }

    Rgba color = Rgba::White();
    /// Takes touches: the interface ray cast finds it and buttons under it can be pressed.
    bool raycastTarget = true;

    UiRect* Rect() const;
};

}  // namespace kv
