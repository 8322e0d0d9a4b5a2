// The start menu names the level ("Level 7 - The Strait"), and the shipped build list gives the player
// every one of its thirty levels, each with a name of its own, once in order before any repeats.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/scene_object.h"
#include "engine/engine_types.h"
#include "engine/scenes/build_list.h"
#include "game/feedback/level_indicator.h"
#include "game/game_session.h"
#include "game/register_types.h"

namespace GameCore {
namespace {

TEST(LevelNames, TheLabelIsTheNumberAndTheNameWhenThereIsOne) {
    struct Case {
        int level;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {7, "The Strait", "Level 7 - The Strait"},
        {3, "", "Level 3"},
        {33, "The Shallows", "Level 33 - The Shallows"},
    };
    for (const Case& c : cases) EXPECT_EQ(LevelIndicator::Label(c.level, c.name), c.text);
}

bool Holds(const std::string& path, const char* word) { return path.find(word) != std::string::npos; }

TEST(LevelNames, EveryShippedLevelIsPlayedOnceInOrderAndNamedOnItsStartMenu) {
    kv::RegisterEngineTypes();
    RegisterGameTypes();
    kv::AssetDatabase db(GameSession::DefaultAssetsFolder());
    const kv::BuildList list = kv::BuildList::Load(db, "build_list.json");
    // The level sequence's rule: the playable scenes, then without the tutorials once past them, the
    // position moving on by one per win and wrapping to 0 (docs/data-format.md).
    std::vector<std::string> playable, tutorials;
    for (int i = 0; i < list.Count(); ++i) {
        const std::string& path = list.PathOf(i);
        if (Holds(path, "Transition") || Holds(path, "transition")) continue;
        playable.push_back(path);
        if (Holds(path, "Tutorial") || Holds(path, "tutorial")) tutorials.push_back(path);
    }
    ASSERT_EQ(tutorials.size(), 2u);
    ASSERT_EQ(playable.size(), 32u);
    std::vector<std::string> played;
    std::vector<std::string> inUse = playable;
    int position = 0;
    for (int shown = 1; shown <= 34; ++shown) {
        played.push_back(inUse.at(position));
        position = position < static_cast<int>(inUse.size()) - 1 ? position + 1 : 0;
        if (shown + 1 > static_cast<int>(tutorials.size())) {
            for (const auto& t : tutorials) std::erase(inUse, t);
        }
    }
    for (int n = 1; n <= 30; ++n) {
        char want[40];
        std::snprintf(want, sizeof want, "scenes/Level%02d.scene.json", n);
        EXPECT_EQ(played.at(n + 1), want) << "level number " << n + 2;
    }
    EXPECT_EQ(played.at(32), "scenes/Level01.scene.json") << "the second round begins again at the first level";

    std::set<std::string> names;
    for (int n = 1; n <= 30; ++n) {
        char path[40];
        std::snprintf(path, sizeof path, "scenes/Level%02d.scene.json", n);
        SCOPED_TRACE(path);
        const auto roots = db.BuildScene(path);
        const LevelIndicator* title = nullptr;
        for (const auto& root : roots) {
            for (LevelIndicator* c : root->GetComponentsInChildren<LevelIndicator>(true)) {
                if (c->Owner().Path().find("StartMenu") != std::string::npos) title = c;
            }
        }
        ASSERT_NE(title, nullptr) << "the start menu has no level title";
        EXPECT_FALSE(title->levelName.empty());
        EXPECT_TRUE(names.insert(title->levelName).second) << title->levelName << " names two levels";
    }
}

}  // namespace
}  // namespace GameCore
