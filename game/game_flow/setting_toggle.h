#pragma once
// SettingToggle: a button of the settings panel that switches one of the player's settings and shows it,
// as "Music: On". Its button calls Toggle through a click action.

#include <string>

#include "engine/core/component.h"
#include "engine/core/schema.h"
#include "engine/ui/ui_text.h"

namespace GameCore {

enum class SettingKind { Sound, Music, Vibration };

class SettingToggle : public kv::Component {
    KV_COMPONENT(SettingToggle)
public:
    static void Describe(kv::Schema<SettingToggle>& s);

    SettingKind setting = SettingKind::Sound;
    /// The label that shows it; `title` comes before the state.
    kv::Ref<kv::UiText> label;
    std::string title = "Sound";

    bool IsOn() const;
    /// Switches the setting (written to the settings file at once) and shows it.
    void Toggle();

    void OnEnable() override;

private:
    void Show();
    bool shownOn_ = true;
};

}  // namespace GameCore

KV_ENUM_NAMES(GameCore::SettingKind, "Sound", "Music", "Vibration")
