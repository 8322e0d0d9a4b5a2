/*
 * Ties a button to one of the player's settings without keeping a state of its own that decides
 * anything: Toggle reads the current value, writes the opposite and calls Show, which reads it
 * again and recolours button and label. The authored colours serve as the look for "on".
 */
#include "game/game_flow/setting_toggle.h"

#include "engine/core/scene_object.h"
#include "engine/services/settings.h"
#include "engine/ui/ui_button.h"

namespace GameCore {

void SettingToggle::Describe(kv::Schema<SettingToggle>& s) {
    s.Field("setting", &SettingToggle::setting);
    s.Field("label", &SettingToggle::label);
    s.Field("title", &SettingToggle::title);
    s.Field("offColor", &SettingToggle::offColor);
    s.Field("offTextColor", &SettingToggle::offTextColor);
}

bool SettingToggle::IsOn() const {
    const kv::SettingsValues& v = kv::Settings::Current();
    switch (setting) {
        case SettingKind::Sound: return v.sound;
        case SettingKind::Music: return v.music;
        case SettingKind::Vibration: return v.vibration;
    }
    return false;
}

void SettingToggle::Toggle() {
    const bool on = !IsOn();
    switch (setting) {
        case SettingKind::Sound: kv::Settings::SetSound(on); break;
        case SettingKind::Music: kv::Settings::SetMusic(on); break;
        case SettingKind::Vibration: kv::Settings::SetVibration(on); break;
    }
    Show();
}

// Has to run before the first Show, which overwrites these same colour fields: taken after a Show
// in the off state, the dim colours would be kept as the bright ones.
void SettingToggle::OnCreate() {
    if (const auto* button = Owner().GetComponent<kv::UiButton>()) onColor_ = button->normalColor;
    if (label) onTextColor_ = label->color;
}

// Reads the setting anew at each enabling, so a change made while the panel was shut is shown.
void SettingToggle::OnEnable() { Show(); }

void SettingToggle::Show() {
    shownOn_ = IsOn();
    if (label) {
        label->SetText(title + (shownOn_ ? ": On" : ": Off"));
        label->color = shownOn_ ? onTextColor_ : offTextColor;
    }
    if (auto* button = Owner().GetComponent<kv::UiButton>()) {
        button->normalColor = shownOn_ ? onColor_ : offColor;
        button->SetInteractable(button->Interactable());  // shows the new colour at once
    }
}

}  // namespace GameCore
