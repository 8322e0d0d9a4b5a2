// The line at the top of the screen that says the progress is not being kept, and why.

#include "game/save_system/save_notice.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/game/save_system/save_test_support.h"
#include "tests/support/test_world.h"

namespace QuenlowGames::SaveSystem::test {
namespace {

class SaveNoticeTest : public SaveFolderTest {
protected:
    /// A scene's notice as the save controller's template lays it out; returns whether it shows.
    bool SceneStartShowsIt() {
        kv::SceneObject& banner = world.Create("Banner");
        banner.SetActive(false);
        auto& text = banner.AddComponent<kv::UiText>();
        auto& notice = world.Create("SaveController").AddComponent<SaveNotice>();
        notice.panel = kv::Ref<kv::SceneObject>(banner);
        notice.text = kv::Ref<kv::UiText>(text);
        world.Step();
        shown = text.text;
        return banner.ActiveSelf();
    }

    kv::test::TestWorld world;
    std::string shown;
};

TEST_F(SaveNoticeTest, ShowsWhileTheProgressIsNotKeptAndWhy) {
    SaveManager::Init(DefaultRecord());
    EXPECT_FALSE(SceneStartShowsIt()) << "saving works: nothing to say";

    // The next write fails (a folder in the file's place refuses even root).
    std::filesystem::create_directories(SaveFile() / "in-the-way");
    SaveManager::SaveLocal();
    EXPECT_TRUE(SceneStartShowsIt());
    EXPECT_NE(shown.find("Progress is not being saved"), std::string::npos) << shown;
    EXPECT_NE(shown.find("cannot write"), std::string::npos) << shown;

    std::filesystem::remove_all(SaveFile());
    SaveManager::SaveLocal();
    EXPECT_FALSE(SceneStartShowsIt()) << "saved again";
}

}  // namespace
}  // namespace QuenlowGames::SaveSystem::test
