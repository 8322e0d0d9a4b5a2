#include "game/libraries/floating_text/unseen_texts.h"

#include <algorithm>

#include "game/libraries/floating_text/floating_text_manager.h"

namespace FloatingText {

void UnseenTexts::Add(FloatingTextManager& manager) {
    if (std::find(managers_.begin(), managers_.end(), &manager) == managers_.end()) managers_.push_back(&manager);
}

void UnseenTexts::Remove(FloatingTextManager& manager) {
    managers_.erase(std::remove(managers_.begin(), managers_.end(), &manager), managers_.end());
}

void UnseenTexts::AfterUpdate(double scaledDt, double) {
    // Texts keep game time, as their tweens would; when it stands still nothing advances.
    if (!(scaledDt > 0)) return;
    for (size_t i = 0; i < managers_.size(); ++i) managers_[i]->AdvanceUnseen(scaledDt);
}

}  // namespace FloatingText
