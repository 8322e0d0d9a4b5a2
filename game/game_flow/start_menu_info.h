#pragma once
// StartMenuInfo: tells a player on the start menu where they are: the level's number and name, and how
// many enemy ships it holds. The name is authored per level (`levelName`); without one the number stands
// alone.

#include <string>

#include "engine/core/component.h"
#include "engine/ui/ui_text.h"

namespace GameCore {

class StartMenuInfo : public kv::Component {
    KV_COMPONENT(StartMenuInfo)
public:
    static void Describe(kv::Schema<StartMenuInfo>& s);

    std::string levelName;
    kv::Ref<kv::UiText> levelText;
    kv::Ref<kv::UiText> enemiesText;

    /// "Level 6 - Twin islands", or "Level 6" without a name.
    static std::string LevelLine(int levelNumber, const std::string& name);
    /// "1 enemy ship", "4 enemy ships".
    static std::string EnemiesLine(int count);

    void OnStart() override;
};

}  // namespace GameCore
