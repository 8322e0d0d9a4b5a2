#pragma once
// LevelIndicator: "Level " and the level number, set once at the start of the level.

#include "engine/core/component.h"
#include "engine/ui/ui_text.h"

namespace GameCore {

class LevelIndicator : public kv::Component {
    KV_COMPONENT(LevelIndicator)
public:
    static void Describe(kv::Schema<LevelIndicator>&) {}
    void OnCreate() override;
    void OnStart() override;

private:
    kv::Ref<kv::UiText> tmp;
};

}  // namespace GameCore
