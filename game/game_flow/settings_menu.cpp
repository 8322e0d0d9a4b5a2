/*
 * Switches the settings panel's object on and off; its active state is the sole record that IsOpen
 * reads.
 */
#include "game/game_flow/settings_menu.h"

namespace GameCore {

void SettingsMenu::Describe(kv::Schema<SettingsMenu>& s) { s.Field("settingsPanel", &SettingsMenu::settingsPanel); }

void SettingsMenu::OpenSettings() {
    if (settingsPanel) settingsPanel->SetActive(true);
}

void SettingsMenu::CloseSettings() {
    if (settingsPanel) settingsPanel->SetActive(false);
}

}  // namespace GameCore
