// The layer table: names and masks, the shipped file, and the errors of a broken file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/physics/layers.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// Every test leaves the built-in table in place for the rest of the suite.
class PhysicsLayers : public ::testing::Test {
protected:
    // The table is shared by the whole process, so a test that loaded its own must put the
    // defaults back. The error code form of remove_all does not report a failed removal by
    // throwing, which matters in a destructor, and a folder that was never created is no error.
    ~PhysicsLayers() override {
        Layers::LoadDefaults();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string Write(const std::string& name, const std::string& text) {
        fs::create_directories(dir_);
        const fs::path p = dir_ / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is handed out.
        std::ofstream(p) << text;
        return p.string();
    }

private:
    // The running test's name is part of the folder name, so tests do not share files. Google Test
    // has already set the current test when the fixture is constructed.
    fs::path dir_ = fs::temp_directory_path() /
                    ("korvessa-layers-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(PhysicsLayers, NamesAndMasksOfTheGamesTable) {
    const char* names[] = {"Default", "Player", "Enemy", "Obstacle", "Pickup", "Water"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Layers::NameToLayer(names[i]), i);
        EXPECT_EQ(Layers::LayerToName(i), names[i]);
    }
    EXPECT_EQ(Layers::NameToLayer("enemy"), -1) << "names are case-sensitive";
    EXPECT_EQ(Layers::NameToLayer(""), -1) << "unnamed layers have no name to find";
    EXPECT_EQ(Layers::LayerToName(6), "");
    // Slots run from 0 to 31, so 32 is the first index past the end; it gives an empty name, as -1
    // does.
    EXPECT_EQ(Layers::LayerToName(32), "");
    EXPECT_EQ(Layers::LayerToName(-1), "");
    EXPECT_EQ(Layers::Mask({"Player", "Obstacle"}), LayerBits::Of(1) | LayerBits::Of(3));
    EXPECT_EQ(Layers::Mask({}), LayerBits::None());

    LogCapture log;
    // An unknown name is logged and left out, while the known ones still make up the mask.
    EXPECT_EQ(Layers::Mask({"Enemy", "Enemies"}), LayerBits::Of(2));
    EXPECT_TRUE(log.Contains(LogLevel::Error, {"\"Enemies\""}));
}

TEST_F(PhysicsLayers, TheShippedFileHoldsTheGamesNames) {
    // Climbs from this source file's folder to the root of the project, so moving the file means
    // changing the number of steps up.
    const fs::path file = fs::path(__FILE__).parent_path() / "../../../assets/layers.json";
    std::vector<std::string> expected = {"Default", "Player", "Enemy", "Obstacle", "Pickup", "Water"};
    // Pads the list with empty strings, so slots 6 to 31 are required to be unnamed.
    expected.resize(32);
    Layers::Load(file.string());
    for (int i = 0; i < 32; ++i) EXPECT_EQ(Layers::LayerToName(i), expected[static_cast<size_t>(i)]) << i;
}

TEST_F(PhysicsLayers, AFileReplacesTheTableUnusedSlotsIncluded) {
    // Empty entries hold their place: Ships is slot 3 and Rocks slot 4, not 1 and 2.
    Layers::Load(Write("ok.json", R"({"layers": ["Default", "", "", "Ships", "Rocks"]})"));
    EXPECT_EQ(Layers::NameToLayer("Rocks"), 4);
    EXPECT_EQ(Layers::NameToLayer("Enemy"), -1);
    EXPECT_EQ(Layers::LayerToName(1), "");
    EXPECT_EQ(Layers::Mask({"Ships", "Rocks"}), LayerBits::Of(3) | LayerBits::Of(4));
}

TEST_F(PhysicsLayers, ABrokenFileIsAnErrorNamingTheFileAndTheEntry) {
    std::string tooMany = R"({"layers": [)";
    // Builds L0 to L32, one more than the table holds. The names differ, so the count is the sole
    // thing wrong.
    for (int i = 0; i < 33; ++i) tooMany += (i ? ", " : "") + std::string("\"L") + std::to_string(i) + "\"";
    tooMany += "]}";
    struct Case {
        // Points into text owned elsewhere; for the last case that is tooMany, which must not
        // change once the table is built.
        const char* text;
        const char* names;  // a piece of the message that names the entry
    };
    const Case cases[] = {
        {R"({"layers": ["Default", "Player", 7]})", "layers[2] is not a string"},
        {R"({"layers": ["Default", "Enemy", "Obstacle", "Enemy"]})", "layers[3] \"Enemy\" repeats layers[1]"},
        {R"({"layers": "Default"})", "\"layers\" must be an array"},
        {R"({"names": ["Default"]})", "unknown entry \"names\""},
        {R"(["Default"])", "expected an object"},
        {R"({"layers": ["Default",)", "not valid JSON"},
        {tooMany.c_str(), "33 names, at most 32"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh file name for each case, so the path looked for in the message can only be that
        // of the file just loaded.
        const std::string path = Write("broken" + std::to_string(n++) + ".json", c.text);
        try {
            Layers::Load(path);
            // Reached when Load did not throw. It records a failure without ending the test, so
            // the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
        }
        // Enemy is 2 in the built-in table. A half-applied load would show: the second case puts
        // it in slot 1, and the first does not have it at all.
        EXPECT_EQ(Layers::NameToLayer("Enemy"), 2) << "a failed load keeps the table: " << c.text;
    }
    // Write creates the file "x" and its folder, and the suffix then makes a path that does not
    // exist.
    EXPECT_THROW(Layers::Load(Write("x", "") + ".missing"), std::runtime_error);
}

}  // namespace
}  // namespace kv::test
