#pragma once
// The start menu: holds game time still at the beginning of a level until the first touch. A touch on
// one of its buttons (the settings' gear) or on what opens over it is not that touch.

#include "engine/core/component.h"
#include "engine/math/vec2.h"

namespace GameCore {

class MenuPanelManager : public kv::Component {
    KV_COMPONENT(MenuPanelManager)
public:
    void OnStart() override;
    void OnUpdate() override;

    /// A press here starts the level: it lands on the menu itself or on nothing of the interface.
    bool StartsTheLevel(kv::Vec2 screenPoint) const;
};

}  // namespace GameCore
