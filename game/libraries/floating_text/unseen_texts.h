#pragma once
// UnseenTexts: the clock of the floating texts started while nothing draws the frames. Such a text has no
// tweens (nobody sees its fades or its rise); its manager keeps the time of the texts started in one frame
// with the tween pass's own sums and switches each copy off in the frame its fade-out would have ended.
// It runs just before the tween pass, so a text started before that pass counts from this frame and a
// later one from the next, as a tween made then would.

#include <vector>

#include "engine/core/runtime.h"

namespace FloatingText {

class FloatingTextManager;

class UnseenTexts : public kv::Subsystem {
public:
    static constexpr int FramePriority = -1;  // the tween service runs at 0

    explicit UnseenTexts(kv::Runtime&) {}

    void Add(FloatingTextManager& manager);
    void Remove(FloatingTextManager& manager);
    void AfterUpdate(double scaledDt, double unscaledDt) override;

private:
    std::vector<FloatingTextManager*> managers_;
};

}  // namespace FloatingText
