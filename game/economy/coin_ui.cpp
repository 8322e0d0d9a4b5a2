/*
 * Keeps a text label equal to the coin balance. The manager is looked up once at creation,
 * enabling and disabling add and remove one handler on both of its events, and OnStart shows the
 * balance without waiting for an event.
 */
#include "game/economy/coin_ui.h"

#include <string>

#include "engine/core/runtime.h"
#include "game/economy/economy_manager.h"

namespace QuenlowGames::Economy {

void CoinUI::Describe(kv::Schema<CoinUI>& s) { s.Field("textMesh", &CoinUI::textMesh); }

void CoinUI::OnCreate() { economyManager = kv::FindFirst<EconomyManager>(); }

void CoinUI::OnEnable() {
    if (EconomyManager* m = economyManager.Get()) {
        m->onMoneyEarn.Subscribe(this, &CoinUI::UpdateUI);
        m->onMoneySpend.Subscribe(this, &CoinUI::UpdateUI);
    }
}

void CoinUI::OnDisable() {
    if (EconomyManager* m = economyManager.Get()) {
        m->onMoneyEarn.Unsubscribe(this, &CoinUI::UpdateUI);
        m->onMoneySpend.Unsubscribe(this, &CoinUI::UpdateUI);
    }
}

void CoinUI::OnStart() { UpdateUI(); }

void CoinUI::UpdateUI() {
    const EconomyManager* m = economyManager.Get();
    // With no label or no manager, the text stays as it was.
    if (textMesh && m) textMesh->SetText(std::to_string(m->Coins()));
}

}  // namespace QuenlowGames::Economy
