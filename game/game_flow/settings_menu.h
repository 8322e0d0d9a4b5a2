#pragma once
// SettingsMenu: opens and closes the settings panel, over the start menu (from its gear) or over the
// pause panel. It sits on an object that stays active, so its buttons can call it while the panel is shut.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace GameCore {

class SettingsMenu : public kv::Component {
    KV_COMPONENT(SettingsMenu)
public:
    static void Describe(kv::Schema<SettingsMenu>& s);

    kv::Ref<kv::SceneObject> settingsPanel;

    bool IsOpen() const { return settingsPanel && settingsPanel->ActiveSelf(); }
    void OpenSettings();
    void CloseSettings();
};

}  // namespace GameCore
