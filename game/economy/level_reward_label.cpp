/*
 * Pays out the EarnCoins actions authored on a button the first time the panel is enabled, and
 * writes the amount on a label. The sum is taken while the actions are still on the button, then
 * they are removed and invoked from copies.
 */
#include "game/economy/level_reward_label.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/runtime.h"

namespace QuenlowGames::Economy {

void LevelRewardLabel::Describe(kv::Schema<LevelRewardLabel>& s) {
    s.Field("rewardButton", &LevelRewardLabel::rewardButton);
    s.Field("textMesh", &LevelRewardLabel::textMesh);
}

int LevelRewardLabel::RewardOf(const kv::UiButton& button) {
    int64_t sum = 0;
    for (const kv::ClickAction& a : button.clickActions) {
        if (a.method == "EarnCoins") sum += a.intArgument;
    }
    // Summed in 64 bits so that several large rewards cannot wrap: two of 2,000,000,000 make
    // 4,000,000,000, which is returned as 2,147,483,647.
    return sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(sum);
}

void LevelRewardLabel::Pay() {
    hasPaid_ = true;
    if (!rewardButton) return;
    // Must come before the erase below, after which the button would count as 0.
    paid_ = RewardOf(*rewardButton);
    std::vector<kv::ClickAction>& actions = rewardButton->clickActions;
    // Taken off before the calls, so a call that fails cannot leave the reward to be paid again.
    std::vector<kv::ClickAction> earns;
    for (const kv::ClickAction& a : actions) {
        if (a.method == "EarnCoins") earns.push_back(a);
    }
    std::erase_if(actions, [](const kv::ClickAction& a) { return a.method == "EarnCoins"; });
    const std::string who = DebugName();
    for (const kv::ClickAction& a : earns) kv::Runtime::CallUnowned("reward", who, [&a] { a.Invoke(); });
}

void LevelRewardLabel::OnEnable() {
    // Later openings skip the payment and show the same amount again.
    if (!hasPaid_) Pay();
    if (textMesh) textMesh->SetText("+" + std::to_string(paid_));
}

}  // namespace QuenlowGames::Economy
