// The whole test program keeps its files in a temporary folder: a test that writes the save file or the
// analytics log without choosing a folder never touches the user's own data. It names the layers as the
// game does, from the game's own file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/services/persistent_data.h"
#include "game/game_session.h"
#include "game/register_types.h"
#include "tests/support/temp_assets.h"

namespace {

class DataFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        GameCore::RegisterGameLayers(GameCore::GameSession::DefaultAssetsFolder());
        kv::PersistentData::SetApplicationName(GameCore::kDataFolderName);
        folder_ = std::make_unique<kv::test::TempFolder>();
        setenv("XDG_DATA_HOME", folder_->Path().c_str(), 1);
    }
    void TearDown() override { folder_.reset(); }

private:
    std::unique_ptr<kv::test::TempFolder> folder_;
};

[[maybe_unused]] ::testing::Environment* const kDataFolder =
    ::testing::AddGlobalTestEnvironment(new DataFolderEnvironment);

}  // namespace
