// The record's life with its file: first run, OnSave, reloading, and what happens to broken files and
// failed writes.

#include "game/save_system/save_manager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <iterator>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "engine/core/log.h"
#include "tests/game/save_system/save_test_support.h"

namespace QuenlowGames::SaveSystem::test {
namespace {

using Cryptology::Base64Encryptor;
using kv::LogLevel;

// Captures log output for each test, so that a test can check how often something is reported as
// well as what is said. Tests that loop over cases clear it at the start of each round, as the
// counts would otherwise add up.
class SaveManagerTest : public SaveFolderTest {
protected:
    kv::LogCapture log;
};

TEST_F(SaveManagerTest, WithoutAFileInitTakesTheDefaultsAndWritesNothing) {
    SaveManager::Init(DefaultRecord());
    EXPECT_EQ(SaveManager::Data(), DefaultRecord());
    EXPECT_EQ(SaveManager::savePath, SaveFile().string());
    // Init fixes the path but creates no file; the first SaveLocal does that.
    EXPECT_FALSE(std::filesystem::exists(SaveFile()));

    SaveManager::SaveLocal();
    EXPECT_EQ(Saver::Load<SavedData>(SaveManager::savePath), DefaultRecord());
    // A missing file is an ordinary first run, so neither a warning nor an error may appear.
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

TEST_F(SaveManagerTest, OnSaveSubscribersChangeWhatIsWritten) {
    SaveManager::Init(DefaultRecord());
    int calls = 0;
    // SaveLocal has to call subscribers before it encodes the record; were the order reversed, the
    // file would hold the default coins instead of 4321.
    SaveManager::OnSave.Subscribe([&] {
        ++calls;
        SaveManager::Data().coins = 4321;
        SaveManager::Data().playerDamage = 12.5f;
    });
    SaveManager::SaveLocal();
    EXPECT_EQ(calls, 1);
    SavedData written = Saver::Load<SavedData>(SaveFile().string());
    EXPECT_EQ(written.coins, 4321);
    EXPECT_EQ(written.playerDamage, 12.5f);
    // Members the subscriber leaves alone are written as they were.
    EXPECT_EQ(written.playerLevel, DefaultRecord().playerLevel);
}

TEST_F(SaveManagerTest, SecondInitReplacesUnsavedChangesWithTheFile) {
    SaveManager::Init(DefaultRecord());
    SaveManager::Data().coins = 500;
    SaveManager::SaveLocal();
    SaveManager::Data().coins = 999;
    SaveManager::Data().playerLevel = 9;

    // The file wins over both the record in memory and the defaults passed in: coins return to the
    // saved 500, not 999, and playerLevel to the value it had at the save.
    SaveManager::Init(SampleRecord());
    SavedData expected = DefaultRecord();
    expected.coins = 500;
    EXPECT_EQ(SaveManager::Data(), expected);
}

TEST_F(SaveManagerTest, SecondInitWithoutAFileResetsToTheNewDefaults) {
    SaveManager::Init(DefaultRecord());
    SaveManager::Data().coins = 999;
    // With nothing saved there is nothing to read back, so the 999 coins are dropped and the new
    // defaults replace the whole record.
    SaveManager::Init(SampleRecord());
    EXPECT_EQ(SaveManager::Data(), SampleRecord());
}

TEST_F(SaveManagerTest, SavePathIsTakenFromTheFolderOnFirstUseAndClearedByReset) {
    kv::test::TempFolder other;
    EXPECT_TRUE(SaveManager::savePath.empty());
    SaveManager::Init(DefaultRecord());
    // The folder changes after Init has already fixed the path, so the save below must still go to
    // the first folder.
    kv::PersistentData::SetFolder(other.Path());
    SaveManager::SaveLocal();
    EXPECT_TRUE(std::filesystem::exists(SaveFile())) << "the path stays what it was at first use";
    EXPECT_FALSE(std::filesystem::exists(other.Path() / "data.qnl"));

    SaveManager::ResetForTests();
    EXPECT_TRUE(SaveManager::savePath.empty());
    // The reset leaves a value-initialised record, not the defaults last passed to Init.
    EXPECT_EQ(SaveManager::Data(), SavedData());
    EXPECT_EQ(SaveManager::OnSave.Count(), 0u);
    // SavePath() works the path out again after the reset, this time from the folder now set.
    EXPECT_EQ(SaveManager::SavePath(), (other.Path() / "data.qnl").string());
    // The other folder goes away with this test, so the setting must not keep pointing at it.
    kv::PersistentData::SetFolder(folder.Path());
}

// One broken file: its raw content, mostly Base64 already, and the text its error must contain.
struct CorruptCase {
    const char* what;
    std::string bytes;
    std::string problem;  // a piece of the error
};

// Swaps one member's value in the sample's JSON. The value starts after the name, two quotes and a
// colon, hence the 3, and runs to the next comma or closing brace. With {"coins":12,"x":1} and
// 1.5, the name is found at 1, the value spans 9 to 11, and the result is {"coins":1.5,"x":1}. The
// member must exist and hold a plain number, with no space after the colon. The new value goes in
// verbatim, so text needs its own quotes.
std::string WithMember(const std::string& member, const std::string& value) {
    std::string json = Saver::ToJson(SampleRecord());
    size_t at = json.find("\"" + member + "\":");
    size_t valueAt = at + member.size() + 3;
    size_t end = json.find_first_of(",}", valueAt);
    return json.substr(0, valueAt) + value + json.substr(end);
}

TEST_F(SaveManagerTest, UnreadableFileIsMovedAsideAndTheDefaultsTaken) {
    // The cases follow the decoding stages: empty file, Base64, UTF-8, JSON, top-level object,
    // then each member's type and range. Thirty characters is not a multiple of four, so the cut
    // text fails on its length. 4294967296 is 2 to the 32nd and would become 0 if merely truncated
    // to 32 bits. 1e300 fits a double but not a float, and it is refused while parsing, so its
    // error says "not JSON" and names no member.
    const CorruptCase cases[] = {
        {"empty", "", "empty"},
        {"not Base64", "{\"playerLevel\":3}", "not Base64: bad character '{' at offset 0"},
        {"Base64 cut short", Base64Encryptor::Encrypt(Saver::ToJson(SampleRecord())).substr(0, 30),
         "not Base64: length"},
        {"Base64 of bytes that are not UTF-8", "//4=", "not UTF-8"},
        {"Base64 of non-JSON", Base64Encryptor::Encrypt("hello"), "not JSON"},
        {"Base64 of JSON cut short", Base64Encryptor::Encrypt("{\"playerLevel\":3,"), "not JSON"},
        {"JSON array", Base64Encryptor::Encrypt("[1,2,3]"), "not a JSON object: found array"},
        {"JSON number", Base64Encryptor::Encrypt("42"), "not a JSON object: found number"},
        {"text in an int member", Base64Encryptor::Encrypt(WithMember("coins", "\"many\"")),
         "member 'coins' must be a whole number, found \"many\""},
        {"fraction in an int member", Base64Encryptor::Encrypt(WithMember("playerLevel", "1.5")),
         "member 'playerLevel' must be a whole number"},
        {"int member beyond 32 bits", Base64Encryptor::Encrypt(WithMember("playerExp", "4294967296")),
         "member 'playerExp' is out of range"},
        {"text in a float member", Base64Encryptor::Encrypt(WithMember("playerSpeed", "\"fast\"")),
         "member 'playerSpeed' must be a number"},
        {"float member beyond float range", Base64Encryptor::Encrypt(WithMember("playerDamage", "1e300")),
         "not JSON: number overflow parsing '1e300'"},
        {"null in a float member", Base64Encryptor::Encrypt(WithMember("playerFireRate", "null")),
         "member 'playerFireRate' must be a number"},
        // Deep enough to overflow the stack of any recursive reader or printer.
        {"arrays nested 100,000 deep in a member",
         Base64Encryptor::Encrypt(WithMember("coins", std::string(100000, '[') + std::string(100000, ']'))),
         "nested deeper than 128 levels"},
        {"a huge value in a member", Base64Encryptor::Encrypt(WithMember("coins", "\"" + std::string(1 << 20, 'x') + "\"")),
         "found \"xxxxxxx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveManager::ResetForTests();
        log.Clear();
        // The previous round left its broken file as number 2. With that removed and number 1
        // rewritten, the next free number is 2 again in every round.
        std::filesystem::remove(CorruptFile(2));
        folder.Write("data.qnl.corrupt-1", "an older broken file");
        WriteSaveFile(c.bytes);

        SaveManager::Init(DefaultRecord());

        EXPECT_EQ(SaveManager::Data(), DefaultRecord());
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        // The error has to name the save file, the reason and the new name, so that a player can
        // find the old bytes.
        EXPECT_TRUE(log.Contains(LogLevel::Error, {SaveFile().string(), c.problem, "data.qnl.corrupt-2"}))
            << (log.Entries().empty() ? "" : log.Entries().back().message.substr(0, 300));
        // The nested arrays and the megabyte of text would otherwise be quoted whole in the log.
        EXPECT_LT(log.Entries().empty() ? 0 : log.Entries().back().message.size(), 400u) << "the message stays short";
        EXPECT_FALSE(std::filesystem::exists(SaveFile()));
        EXPECT_EQ(kv::PersistentData::ReadWholeFile(CorruptFile(2)), c.bytes) << "the old bytes are kept";
        EXPECT_EQ(kv::PersistentData::ReadWholeFile(CorruptFile(1)), "an older broken file") << "and never replace older ones";

        // The game goes on: the next save writes a good file from the defaults.
        SaveManager::SaveLocal();
        EXPECT_EQ(Saver::Load<SavedData>(SaveFile().string()), DefaultRecord());
    }
}

// Broken files never replace one another: each gets the next number, and the newest five are kept.
TEST_F(SaveManagerTest, BrokenFilesMovedAsideAreNumberedAndTheNewestFiveKept) {
    // A file without a number takes no part in the numbering and is not cleared away with the old
    // ones.
    folder.Write("data.qnl.corrupt", "left by an older version of the game");
    for (int run = 1; run <= 7; ++run) {
        // Each run starts from a fresh state, as a new launch of the game would, and finds another
        // broken file.
        SaveManager::ResetForTests();
        WriteSaveFile("broken " + std::to_string(run));
        SaveManager::Init(DefaultRecord());
    }
    for (int n = 1; n <= 7; ++n) {
        // Seven runs give numbers 1 to 7; keeping five drops 1 and 2. File n must hold run n's
        // text, which shows that a freed number is not used again.
        EXPECT_EQ(std::filesystem::exists(CorruptFile(n)), n >= 3) << n;
        if (n >= 3) {
            EXPECT_EQ(kv::PersistentData::ReadWholeFile(CorruptFile(n)), "broken " + std::to_string(n));
        }
    }
    EXPECT_EQ(kv::PersistentData::ReadWholeFile(folder.Path() / "data.qnl.corrupt"), "left by an older version of the game");
}

// Only a file that was read and failed to decode is broken. One the game may not open is the player's
// progress all the same: it stays where it is, untouched, and the run says it is not being kept.
TEST_F(SaveManagerTest, AFileThatCannotBeOpenedIsLeftInPlaceAndNeverWrittenOver) {
    if (::geteuid() == 0) GTEST_SKIP() << "root opens any file whatever its permissions";
    // Kept to compare with the file's bytes at the end.
    const std::string good = Base64Encryptor::Encrypt(Saver::ToJson(SampleRecord()));
    WriteSaveFile(good);
    ::chmod(SaveFile().c_str(), 0);

    SaveManager::Init(DefaultRecord());
    // The run still needs a record, so it plays on with the defaults although the file may hold
    // real progress.
    EXPECT_EQ(SaveManager::Data(), DefaultRecord());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, {"cannot read " + SaveFile().string(), "Permission denied", "not saving over it"}));
    // The reason stays available after Init, so other code can tell the player that this run is
    // not being kept.
    EXPECT_NE(SaveManager::NotSavingReason().find("Permission denied"), std::string::npos);

    SaveManager::Data().coins = 5;
    // Each of these saves must leave the file alone; writing the defaults over it would lose the
    // player's progress.
    for (int i = 0; i < 3; ++i) SaveManager::SaveLocal();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "said once, not at every save";
    // A second Init neither tries the file again nor takes the new defaults, since either would
    // throw away what was earned in this run.
    SaveManager::Init(SampleRecord());  // the next scene's controller
    EXPECT_EQ(SaveManager::Data().coins, 5) << "the run goes on with its own record";

    ::chmod(SaveFile().c_str(), 0644);
    EXPECT_EQ(kv::PersistentData::ReadWholeFile(SaveFile()), good) << "the file is as it was";
    EXPECT_FALSE(std::filesystem::exists(CorruptFile()));
    // Just the save itself may be in the folder: a temporary file or one moved aside would raise
    // the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 1);
}

// Statistics the game cannot carry (a damage of 3e38 overflowed the hit points; a fire rate of 0 never
// fires) are brought into their range when the file is read, with one warning naming them. A statistic
// below its range starts again from the new game's value, with which a level can be won.
TEST_F(SaveManagerTest, ValuesOutsideTheirRangesAreBroughtIntoThemWithOneWarning) {
    // Above its range, a statistic takes the upper limit; below it, the new game's value. Coins,
    // experience and the level numbers go to 0 when negative. 3e38 still fits a float and
    // -2147483648 a 32-bit int, so both pass decoding and reach the range check instead of making
    // the file count as broken.
    const SavedData newGame = DefaultRecord();
    const struct {
        const char* member;
        const char* written;
        float expected;
    } cases[] = {
        {"playerDamage", "3e38", 1e9f},
        {"playerDamage", "-3", newGame.playerDamage},
        {"playerFireRate", "3e38", 100},
        {"playerFireRate", "0", newGame.playerFireRate},
        {"playerSpeed", "-5", newGame.playerSpeed},
        {"playerSpeed", "1e30", 200},
        {"playerCritChance", "250", 100},
        {"playerCritChance", "-1", newGame.playerCritChance},
        {"playerHealth", "0", static_cast<float>(newGame.playerHealth)},
        {"playerHealth", "-2147483648", static_cast<float>(newGame.playerHealth)},
        {"coins", "-50", 0},
        {"playerExp", "-1", 0},
        {"playerLevel", "-7", 0},
        {"uiLevelIndex", "-1", 0},
        {"currentLevelIndex", "-3", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.written);
        SaveManager::ResetForTests();
        log.Clear();
        WriteSaveFile(Base64Encryptor::Encrypt(WithMember(c.member, c.written)));
        SaveManager::Init(newGame);
        // Just the one member may change; the rest must come through as the file had them.
        SavedData expected = SampleRecord();
        const kv::FieldInfo* f = kv::SchemaOf<SavedData>().Find(c.member);
        // The field is set through its schema address, and the pointer type must match the field's
        // kind: storing through a float pointer into an int would leave the float's bit pattern
        // there.
        if (f->desc->kind == kv::FieldKind::Int) *static_cast<int*>(f->address(*f, &expected)) = static_cast<int>(c.expected);
        else *static_cast<float*>(f->address(*f, &expected)) = c.expected;
        EXPECT_EQ(SaveManager::Data(), expected);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
        // The space after the name matches the warning's form, in which the member name is
        // followed by the old value and the new one.
        EXPECT_TRUE(log.Contains(LogLevel::Warning, {SaveFile().string(), std::string(c.member) + " "}));
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    }
    // In range, nothing is said.
    SaveManager::ResetForTests();
    log.Clear();
    WriteSaveFile(Base64Encryptor::Encrypt(Saver::ToJson(SampleRecord())));
    SaveManager::Init(DefaultRecord());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

// A value that became infinite in play would have made every later save fail: it is saved at its range's end.
TEST_F(SaveManagerTest, ARecordHoldingAValueTheFileCannotHoldIsStillSaved) {
    SaveManager::Init(DefaultRecord());
    // JSON has no way to write infinity or NaN, so both have to be replaced before encoding.
    // Infinity lies above the range and becomes its upper end, 100; NaN lies on neither side, so
    // it takes the new game's 2.5.
    SaveManager::Data().playerFireRate = INFINITY;
    SaveManager::Data().playerDamage = NAN;
    SaveManager::SaveLocal();
    EXPECT_FALSE(SaveManager::LastWriteFailed());
    const SavedData written = Saver::Load<SavedData>(SaveFile().string());
    EXPECT_EQ(written.playerFireRate, 100);
    EXPECT_EQ(written.playerDamage, DefaultRecord().playerDamage) << "no number at all: the new game's";
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // One entry has to name both members, rather than one entry for each.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, {"playerFireRate inf -> 100", "playerDamage nan -> 2.5"}));

    // Raised past its range again and again (a card each level), it is said once.
    for (int level = 0; level < 3; ++level) {
        SaveManager::Data().playerFireRate = INFINITY;
        SaveManager::Data().playerDamage = NAN;
        SaveManager::SaveLocal();
    }
    // The log was not cleared after the first save, so this single warning stands for all four
    // saves.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST_F(SaveManagerTest, HandEditsAroundTheTextAreToleratedAndNeverWritten) {
    // The exact text SaveLocal writes for this record, and so both the base of each edited file
    // and the result expected after saving.
    const std::string text = Base64Encryptor::Encrypt(Saver::ToJson(SampleRecord()));
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"trailing newline", text + "\n"},
        {"trailing CR LF", text + "\r\n"},
        {"trailing spaces, tabs and newlines", text + " \t\n\n"},
        {"leading byte-order mark", "\xEF\xBB\xBF" + text},
        {"both", "\xEF\xBB\xBF" + text + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveManager::ResetForTests();
        log.Clear();
        WriteSaveFile(c.bytes);
        SaveManager::Init(DefaultRecord());
        EXPECT_EQ(SaveManager::Data(), SampleRecord());
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        EXPECT_FALSE(std::filesystem::exists(CorruptFile()));
        // Saving the unchanged record must give back the bare text: what the reader skipped is not
        // carried over.
        SaveManager::SaveLocal();
        EXPECT_EQ(kv::PersistentData::ReadWholeFile(SaveFile()), text) << "written byte-exact";
    }
}

TEST_F(SaveManagerTest, SomethingOtherThanAFileAtThePathIsMovedAsideWithoutWaiting) {
    const struct {
        const char* what;
        // Puts the obstacle at the save path. Opening a FIFO for reading waits until a writer
        // appears, so the type has to be found out before any ordinary open.
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directories(p / "inside"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveManager::ResetForTests();
        log.Clear();
        std::filesystem::remove_all(CorruptFile());
        // The previous round ended with a good save at this path, and the obstacle cannot be made
        // while something is there. The folder case is not empty, so plain removal would not do
        // for what was moved aside.
        std::filesystem::remove_all(SaveFile());
        c.make(SaveFile());

        // A blocked open would hang the test run: it runs aside, and a hang is reported as a failure.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        // The thread is detached so that a hang cannot block the test as a join would. It holds
        // its own share of the promise, which therefore outlives the test body if Init has not
        // returned.
        std::thread([done] {
            SaveManager::Init(DefaultRecord());
            done->set_value();
        }).detach();
        // Stops the test at once on a timeout: going on would touch the save manager's shared
        // state while the other thread is still inside Init. When the future is ready, Init's
        // changes are visible to this thread.
        ASSERT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "start-up blocked";

        EXPECT_EQ(SaveManager::Data(), DefaultRecord());
        EXPECT_TRUE(log.Contains(LogLevel::Error, {SaveFile().string(), "data.qnl.corrupt"}));
        EXPECT_FALSE(std::filesystem::exists(SaveFile()));
        SaveManager::SaveLocal();
        EXPECT_EQ(Saver::Load<SavedData>(SaveFile().string()), DefaultRecord());
    }
}

TEST_F(SaveManagerTest, TemporaryFilesOfKilledWritersAreRemovedAtStart) {
    // No process can have this number; the parent of the test is alive.
    const std::string stale = "data.qnl.tmp-999999999", live = "data.qnl.tmp-" + std::to_string(::getppid());
    folder.Write(stale, "half a save");
    // The number after the dash is the writer's process, and that decides whether the file is
    // stale: a half-written file is removed if the process is gone and kept if it is running.
    folder.Write(live, "a save being written");
    // With no process number to check, the file cannot be shown to be stale and is left alone.
    folder.Write("data.qnl.tmp-notanumber", "someone else's");
    WriteSaveFile(Base64Encryptor::Encrypt(Saver::ToJson(SampleRecord())));

    SaveManager::Init(DefaultRecord());
    // Clearing up must not disturb the real save, which is read as usual.
    EXPECT_EQ(SaveManager::Data(), SampleRecord());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / stale));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / live)) << "a running writer's file is left alone";
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "data.qnl.tmp-notanumber"));
}

TEST_F(SaveManagerTest, MissingMembersTakeTheDefaultsWithAWarningNamingThem) {
    // As an older version of the game, with fewer fields, would have written it.
    WriteSaveFile(Base64Encryptor::Encrypt(
        R"({"playerLevel":7,"playerExp":340,"playerSpeed":5.5,"playerDamage":10.2,"playerFireRate":1.3,)"
        R"("playerCritChance":0.15,"uiLevelIndex":12,"currentLevelIndex":3})"));
    SaveManager::Init(DefaultRecord());

    // The JSON above carries the sample's own values, so just coins and playerHealth, which it
    // leaves out, come from the defaults.
    SavedData expected = SampleRecord();
    expected.coins = DefaultRecord().coins;
    expected.playerHealth = DefaultRecord().playerHealth;
    EXPECT_EQ(SaveManager::Data(), expected);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // Both missing members share one warning. The file is incomplete but not broken, so no error
    // is logged and nothing is moved aside.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, {SaveFile().string(), "coins, playerHealth"}));
    EXPECT_FALSE(std::filesystem::exists(CorruptFile()));
}

TEST_F(SaveManagerTest, UnknownMembersAreIgnored) {
    std::string json = Saver::ToJson(SampleRecord());
    // Position 1 is just inside the opening brace, and the inserted text ends with a comma so that
    // the original first member can follow it.
    json.insert(1, R"("shipName":"Osprey","skins":[1,2],)");
    WriteSaveFile(Base64Encryptor::Encrypt(json));
    SaveManager::Init(DefaultRecord());

    EXPECT_EQ(SaveManager::Data(), SampleRecord());
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u);
    EXPECT_FALSE(std::filesystem::exists(CorruptFile()));

    // The written format does not carry them on.
    SaveManager::SaveLocal();
    EXPECT_EQ(SaveFileJson(), Saver::ToJson(SampleRecord()));
}

// The helpers are public because the tests are classes derived from this one and take pointers to
// them by this class's name, which C++ does not allow for protected members.
class SaveManagerWriteTest : public SaveManagerTest {
public:
    void RemoveFolder() const { std::filesystem::remove_all(folder.Path()); }
    void RestoreFolder() const { std::filesystem::create_directories(folder.Path()); }
    // A folder where the file should be: refused even to root, unlike a read-only folder.
    void BlockTarget() const {
        std::filesystem::remove(SaveFile());
        // The folder is given content, so that it cannot be removed or replaced as an empty one
        // could.
        std::filesystem::create_directories(SaveFile() / "in-the-way");
    }
    // Removes a folder with its content as well as a single entry, so it also mends the FIFO case.
    void UnblockTarget() const { std::filesystem::remove_all(SaveFile()); }
    void FifoInPlace() const {
        std::filesystem::remove(SaveFile());
        ASSERT_EQ(::mkfifo(SaveFile().c_str(), 0644), 0);
    }
};

// A save kept elsewhere through a symbolic link stays there: the link is followed, the file it names is
// replaced beside itself, and the link stays a link. A link to nothing yet makes the file it names.
TEST_F(SaveManagerWriteTest, ASymlinkedSaveIsWrittenWhereItLinksAndTheLinkKept) {
    kv::test::TempFolder elsewhere;
    for (bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "the linked file exists" : "the link names no file yet");
        SaveManager::ResetForTests();
        const auto real = elsewhere.Path() / "synced" / "progress.qnl";
        std::filesystem::remove_all(elsewhere.Path() / "synced");
        std::filesystem::create_directories(real.parent_path());
        if (exists) elsewhere.Write("synced/progress.qnl", Base64Encryptor::Encrypt(Saver::ToJson(SampleRecord())));
        // This removes the link itself and not the file it names; creating the new link would fail
        // if the old one were still there.
        std::filesystem::remove(SaveFile());
        // A link may name a file that does not exist, which is what the second round relies on.
        std::filesystem::create_symlink(real, SaveFile());

        SaveManager::Init(DefaultRecord());
        // A link to nothing counts as a first run, so the defaults are taken instead of an error
        // being reported.
        EXPECT_EQ(SaveManager::Data(), exists ? SampleRecord() : DefaultRecord());
        SaveManager::Data().coins = 4242;
        SaveManager::SaveLocal();
        EXPECT_FALSE(SaveManager::LastWriteFailed());
        EXPECT_TRUE(std::filesystem::is_symlink(SaveFile()));
        EXPECT_EQ(Saver::Load<SavedData>(real.string()).coins, 4242);
        // The count is taken in the linked file's own folder, since that is where the replacement
        // is prepared.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(real.parent_path()), std::filesystem::directory_iterator()), 1)
            << "no temporary file left beside it";
    }
}

TEST_F(SaveManagerWriteTest, FailedWriteIsLoggedAndTheRecordKept) {
    struct Case {
        const char* what;
        // Pointers to the fixture's const helpers, called on the running test, so each way to
        // break the write is paired with its repair.
        void (SaveManagerWriteTest::*breakIt)() const;
        void (SaveManagerWriteTest::*mendIt)() const;
    };
    const Case cases[] = {
        {"folder removed", &SaveManagerWriteTest::RemoveFolder, &SaveManagerWriteTest::RestoreFolder},
        {"a folder in the file's place", &SaveManagerWriteTest::BlockTarget, &SaveManagerWriteTest::UnblockTarget},
        // Renamed over, a FIFO (or a device) would become a file.
        {"a FIFO in the file's place", &SaveManagerWriteTest::FifoInPlace, &SaveManagerWriteTest::UnblockTarget},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveManager::ResetForTests();
        log.Clear();
        // Init comes before the breakage, so the failure belongs to the save and not to the
        // reading. From the second round on, it reads the file the previous round wrote.
        SaveManager::Init(DefaultRecord());
        SaveManager::Data().coins = 777;
        (this->*c.breakIt)();

        // A failed save is reported through the log and LastWriteFailed, not by an exception, so a
        // controller can save while it is ending.
        EXPECT_NO_THROW(SaveManager::SaveLocal());
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, {"cannot write " + SaveFile().string()}))
            << (log.Entries().empty() ? "" : log.Entries().back().message);
        EXPECT_EQ(SaveManager::Data().coins, 777);
        // The first case has removed the folder itself, and listing a folder that does not exist
        // would throw.
        if (std::filesystem::exists(folder.Path())) {
            for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
                // The obstacle bears the save's own name, so any other entry would be a leftover
                // of the failed write.
                EXPECT_EQ(entry.path().filename(), "data.qnl") << "no temporary file left behind";
            }
        }

        // Once the cause is gone, the next save holds everything the record held.
        (this->*c.mendIt)();
        // No new Init is needed: the record stayed in memory, so a plain retry writes the 777
        // coins.
        SaveManager::SaveLocal();
        EXPECT_EQ(Saver::Load<SavedData>(SaveFile().string()).coins, 777);
    }
}

TEST_F(SaveManagerWriteTest, AfterAFailedWriteTheNextSceneKeepsTheProgressAndEverySaveRetries) {
    SaveManager::Init(DefaultRecord());
    SaveManager::Data().coins = 300;
    SaveManager::SaveLocal();
    SaveManager::Data().coins = 777;  // a level played since
    BlockTarget();
    // Each call tries the write again, yet the repeated failure adds nothing to the log after the
    // first.
    for (int frame = 0; frame < 5; ++frame) SaveManager::SaveLocal();
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "the same failure is logged once, not per save";
    EXPECT_TRUE(SaveManager::LastWriteFailed());

    // The next scene's controller: the file on disk is older than the record, so it is not read back.
    SaveManager::Init(SampleRecord());
    // Neither the 300 coins saved earlier nor the sample's value may replace the 777 that never
    // reached the file.
    EXPECT_EQ(SaveManager::Data().coins, 777);
    SaveManager::Data().coins = 900;

    UnblockTarget();
    SaveManager::SaveLocal();
    // A save that works clears the failure, and with it the rule that Init keeps the record in
    // memory.
    EXPECT_FALSE(SaveManager::LastWriteFailed());
    EXPECT_EQ(Saver::Load<SavedData>(SaveFile().string()).coins, 900);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);

    // Once a write has worked, a new controller reads the file again.
    SaveManager::Data().coins = 1;
    // The unsaved 1 is dropped for the 900 in the file: Init reads from disk again now that the
    // last write has worked.
    SaveManager::Init(SampleRecord());
    EXPECT_EQ(SaveManager::Data().coins, 900);

    // A failure after a success is a new failure, and logged.
    RemoveFolder();
    SaveManager::SaveLocal();
    // The success in between ended the first failure, so this one is reported although an error
    // was logged before.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    RestoreFolder();
}

}  // namespace
}  // namespace QuenlowGames::SaveSystem::test
