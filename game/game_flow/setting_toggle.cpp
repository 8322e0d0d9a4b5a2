#include "game/game_flow/setting_toggle.h"

#include "engine/services/settings.h"

namespace GameCore {

void SettingToggle::Describe(kv::Schema<SettingToggle>& s) {
    s.Field("setting", &SettingToggle::setting);
    s.Field("label", &SettingToggle::label);
    s.Field("title", &SettingToggle::title);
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

void SettingToggle::OnEnable() { Show(); }

void SettingToggle::Show() {
    shownOn_ = IsOn();
    if (label) label->SetText(title + (shownOn_ ? ": On" : ": Off"));
}

}  // namespace GameCore
