#pragma once
// The start menu: holds game time still at the beginning of a level until the first touch. A touch on
// one of its buttons (the settings' gear) or on what opens over it is not that touch.

#include "engine/core/component.h"

namespace kv {
class UiGraphic;
}

namespace GameCore {

class MenuPanelManager : public kv::Component {
    KV_COMPONENT(MenuPanelManager)
public:
    void OnStart() override;
    void OnUpdate() override;

    /// A press on this starts the level: the menu itself or nothing of the interface (null).
    bool StartsTheLevel(const kv::UiGraphic* pressedOn) const;
};

}  // namespace GameCore
