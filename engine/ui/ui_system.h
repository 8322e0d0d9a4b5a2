#pragma once
// The interface service: turns touches into button presses and clicks each frame: a button is
// pressed by one finger at a time, and clicks when that finger lifts over it.

#include <cstdint>

#include "engine/core/runtime.h"

namespace kv {

class UiButton;
class UiGraphic;

class UiSystem : public Subsystem {
public:
    /// After the input is sampled, so that a click reads this frame's pointer.
    static constexpr int FramePriority = -100;
    explicit UiSystem(Runtime& runtime);
    void BeginFrame() override;

    /// The button under a screen point (the nearest button up from the topmost touch target), or null.
    static UiButton* ButtonAt(Vec2 screenPoint);
    /// The topmost touch target under the first touch that went down this frame, as it lay before any
    /// click of this frame ran (a click may close what was pressed); null without such a touch or target.
    static UiGraphic* PressedOnThisFrame();

private:
    Ref<UiButton> pressed_;
    Ref<UiGraphic> pressedOn_;
    int64_t pressedTouch_ = 0;  // the finger that pressed it; only its lift clicks
};

}  // namespace kv
