#pragma once
// CoinUI: a label that shows the coin balance, refreshed on every spend and earn.

#include "engine/core/component.h"
#include "engine/ui/ui_text.h"

namespace QuenlowGames::Economy {

class EconomyManager;

class CoinUI : public kv::Component {
    KV_COMPONENT(CoinUI)
public:
    static void Describe(kv::Schema<CoinUI>& s);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    void UpdateUI();

    kv::Ref<kv::UiText> textMesh;
    kv::Ref<EconomyManager> economyManager;
};

}  // namespace QuenlowGames::Economy
