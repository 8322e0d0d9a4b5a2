/*
 * Adds up the coins in a button's click actions and writes the sum to a label each time the
 * component is enabled.
 */
#include "game/economy/level_reward_label.h"

#include <cstdint>
#include <limits>
#include <string>

namespace QuenlowGames::Economy {

void LevelRewardLabel::Describe(kv::Schema<LevelRewardLabel>& s) {
    s.Field("rewardButton", &LevelRewardLabel::rewardButton);
    s.Field("textMesh", &LevelRewardLabel::textMesh);
}

int LevelRewardLabel::RewardOf(const kv::UiButton& button) {
    int64_t sum = 0;
    for (const kv::ClickAction& a : button.clickActions) {
        // Matched by method name alone: EarnCoins 100 and EarnCoins 50 give 150, and other calls
        // add nothing.
        if (a.method == "EarnCoins") sum += a.intArgument;
    }
    return sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(sum);
}

void LevelRewardLabel::OnEnable() {
    if (textMesh && rewardButton) textMesh->SetText("+" + std::to_string(RewardOf(*rewardButton)));
}

}  // namespace QuenlowGames::Economy
