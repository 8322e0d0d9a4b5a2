#pragma once
// The start menu: holds game time still at the beginning of a level until the first touch.

#include "engine/core/component.h"

namespace GameCore {

class MenuPanelManager : public kv::Component {
    KV_COMPONENT(MenuPanelManager)
public:
    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace GameCore
