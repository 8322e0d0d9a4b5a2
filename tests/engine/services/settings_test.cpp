// The player's settings: their own file beside the save, read leniently, applied to sound, music and
// vibration at once, written whole after every change.

#include "engine/services/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/log.h"
#include "engine/services/audio.h"
#include "engine/services/haptics.h"
#include "engine/services/persistent_data.h"
#include "tests/support/temp_assets.h"

namespace {

using kv::Settings;
using kv::SettingsValues;

class SettingsTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so folder.Path() is ready although it is declared
    // further down.
    SettingsTest() { kv::PersistentData::SetFolder(folder.Path()); }
    // Settings and the data folder are process-wide; without this the next test would start with
    // this one's values.
    ~SettingsTest() override {
        Settings::ResetForTests();
        kv::PersistentData::SetFolder({});
    }
    // Reads the disk each time, so it shows what was really written and not what Settings holds in
    // memory.
    std::string FileText() const { return kv::PersistentData::ReadWholeFile(folder.Path() / "settings.json"); }

    kv::test::TempFolder folder;
    kv::LogCapture log;
};

TEST_F(SettingsTest, AGoodFileIsReadAndAppliedToSoundMusicAndVibration) {
    // "later" is a member Settings does not know; it must be passed over without a warning.
    folder.Write("settings.json", R"({"sound": false, "music": true, "vibration": false, "later": 3})");
    Settings::Load();
    EXPECT_EQ(Settings::Current(), (SettingsValues{false, true, false}));
    EXPECT_FALSE(kv::Audio::EffectsOn());
    EXPECT_TRUE(kv::Audio::MusicOn());
    EXPECT_FALSE(kv::Haptics::Enabled());
    EXPECT_EQ(log.Count(kv::LogLevel::Warning), 0u);
    // Compared as text, so a rewrite that kept the three values but lost "later" would fail here.
    EXPECT_EQ(FileText(), R"({"sound": false, "music": true, "vibration": false, "later": 3})") << "a good file is left as it is";
}

TEST_F(SettingsTest, AMissingOrBrokenFileGivesTheDefaultsWithOneWarningAndIsRewrittenWhole) {
    struct Case {
        const char* what;
        const char* text;  // null: no file at all
        const char* named; // in the warning
    };
    // A file is taken whole or not at all: in the fifth case "sound" and "music" are readable, yet
    // their false values are dropped for the defaults.
    const Case cases[] = {
        {"no file", nullptr, "there is none"},
        {"not JSON", "{\"sound\": tru", "not JSON"},
        {"empty", "", "not JSON"},
        {"not an object", "[true, true, true]", "not a JSON object"},
        {"a member missing", R"({"sound": false, "music": false})", "\"vibration\" is missing"},
        {"a member of the wrong kind", R"({"sound": "no", "music": false, "vibration": true})", "\"sound\" is not true or false"},
    };
    for (const Case& c : cases) {
        // The pass before left a rewritten file, so each case starts by removing it; removing a
        // file that is not there is no error.
        std::filesystem::remove(folder.Path() / "settings.json");
        if (c.text) folder.Write("settings.json", c.text);
        // Music is on by default, so turning it off first means the check below passes only if
        // Load applies the defaults.
        kv::Audio::SetMusicOn(false);  // whatever the last case left
        log.Clear();
        Settings::Load();
        EXPECT_EQ(Settings::Current(), SettingsValues{}) << c.what;
        EXPECT_TRUE(kv::Audio::MusicOn()) << c.what << ": the defaults are applied";
        EXPECT_EQ(log.Count(kv::LogLevel::Warning), 1u) << c.what;
        EXPECT_TRUE(log.Contains(kv::LogLevel::Warning, {"settings.json", c.named})) << c.what;
        EXPECT_EQ(FileText(), Settings::Text(SettingsValues{})) << c.what << ": written again whole";
        // The count is not cleared before this second load, so it stays at 1 only if the rewritten
        // file loads without a warning.
        Settings::Load();
        EXPECT_EQ(log.Count(kv::LogLevel::Warning), 1u) << c.what << ": the rewritten file reads";
    }
}

TEST_F(SettingsTest, EveryChangeIsAppliedAndWrittenAndSurvivesTheNextStart) {
    Settings::Load();
    Settings::SetMusic(false);
    Settings::SetVibration(false);
    EXPECT_FALSE(kv::Audio::MusicOn());
    EXPECT_FALSE(kv::Haptics::Enabled());
    auto recorder = std::make_shared<kv::HapticsRecorder>();
    // The backend goes in after vibration is switched off, so the empty record comes from the
    // switch and not from a missing backend.
    kv::Haptics::SetBackend(recorder);
    kv::Haptics::Play(kv::HapticKind::HeavyImpact);
    EXPECT_TRUE(recorder->played.empty()) << "vibration off plays nothing";
    // The backend is shared state too, so it is taken out before the test goes on.
    kv::Haptics::SetBackend(nullptr);
    // Sound was never touched and must still be written as true: a change to one setting writes
    // all three.
    EXPECT_EQ(Settings::Parse(FileText()), (SettingsValues{true, false, false}));

    // Memory is cleared but the file stays, so the values after Load can only come from disk.
    Settings::ResetForTests();  // as a new process would start
    Settings::Load();
    EXPECT_EQ(Settings::Current(), (SettingsValues{true, false, false}));
    EXPECT_FALSE(kv::Audio::MusicOn());
}

TEST_F(SettingsTest, AFailedWriteIsLoggedAndTheSwitchStillHolds) {
    // This makes settings.json a folder with a file inside, which a written file cannot replace.
    folder.Write("settings.json/blocker", "a folder where the file should be");
    Settings::SetSound(false);
    // The new value holds in memory and in Audio even though it never reached the disk.
    EXPECT_FALSE(Settings::Current().sound);
    EXPECT_FALSE(kv::Audio::EffectsOn());
    EXPECT_TRUE(log.Contains(kv::LogLevel::Error, {"settings", "settings.json"}));
}

}  // namespace
