#pragma once
// LevelIndicator: "Level " and the level number, set once at the start of the level, followed by the
// level's own name when the scene gives it one ("Level 7 - The Strait").

#include <string>

#include "engine/core/component.h"
#include "engine/ui/ui_text.h"

namespace GameCore {

class LevelIndicator : public kv::Component {
    KV_COMPONENT(LevelIndicator)
public:
    static void Describe(kv::Schema<LevelIndicator>& s);
    void OnCreate() override;
    void OnStart() override;
    /// The text shown for a level number and a name ("" for none).
    static std::string Label(int level, const std::string& name);

    std::string levelName;

private:
    kv::Ref<kv::UiText> tmp;
};

}  // namespace GameCore
