#pragma once
// LevelRewardLabel: on the success panel, pays the level's reward as the panel opens, so the shop beside
// it can spend it at once, and shows it, as "+150". The amount is authored once per level, as the
// EarnCoins click actions of the panel's button; paying moves them off the button, so it never pays twice.

#include "engine/core/component.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"

namespace QuenlowGames::Economy {

class LevelRewardLabel : public kv::Component {
    KV_COMPONENT(LevelRewardLabel)
public:
    static void Describe(kv::Schema<LevelRewardLabel>& s);

    /// The coins that a click on `button` still earns through its click actions.
    static int RewardOf(const kv::UiButton& button);

    /// What this panel paid when it opened (0 before).
    int Paid() const { return paid_; }

    void OnEnable() override;

private:
    void Pay();

    kv::Ref<kv::UiButton> rewardButton;
    kv::Ref<kv::UiText> textMesh;
    bool hasPaid_ = false;
    int paid_ = 0;
};

}  // namespace QuenlowGames::Economy
