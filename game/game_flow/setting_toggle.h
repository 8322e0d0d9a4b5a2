#pragma once
// SettingToggle: a button of the settings panel that switches one of the player's settings and shows it,
// as "Music: On", its button bright when on and dim when off. Its button calls Toggle through a click action.

#include <string>

#include "engine/core/component.h"
#include "engine/core/schema.h"
#include "engine/math/rgba.h"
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
    /// The button's colour and the label's while the setting is off (when on: as authored).
    kv::Rgba offColor{0.23f, 0.33f, 0.45f, 1};
    kv::Rgba offTextColor{0.66f, 0.72f, 0.78f, 1};

    bool IsOn() const;
    /// Switches the setting (written to the settings file at once) and shows it.
    void Toggle();

    void OnCreate() override;
    void OnEnable() override;

private:
    void Show();
    bool shownOn_ = true;
    kv::Rgba onColor_ = kv::Rgba::White();
    kv::Rgba onTextColor_ = kv::Rgba::White();
};

}  // namespace GameCore

KV_ENUM_NAMES(GameCore::SettingKind, "Sound", "Music", "Vibration")
