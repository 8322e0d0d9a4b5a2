#pragma once
// LevelRewardLabel: shows on the success panel what its button will earn: the sum of the button's
// authored EarnCoins calls, as "+150". The amount is authored once, on the button, per level.

#include "engine/core/component.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"

namespace QuenlowGames::Economy {

class LevelRewardLabel : public kv::Component {
    KV_COMPONENT(LevelRewardLabel)
public:
    static void Describe(kv::Schema<LevelRewardLabel>& s);

    /// The coins that a click on `button` earns through its click actions.
    static int RewardOf(const kv::UiButton& button);

    void OnEnable() override;

private:
    kv::Ref<kv::UiButton> rewardButton;
    kv::Ref<kv::UiText> textMesh;
};

}  // namespace QuenlowGames::Economy
