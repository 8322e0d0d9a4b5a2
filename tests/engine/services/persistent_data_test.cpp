// The persistent data folder and the whole-file operations the save file relies on.

#include "engine/services/persistent_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "engine/core/log.h"
#include "tests/support/temp_assets.h"

namespace kv::test {
namespace {

/// Sets an environment variable for one test and puts the old value back.
class EnvVar {
public:
    // A null value unsets the variable, which is a different case from setting it to an empty
    // string.
    EnvVar(const char* name, const char* value) : name_(name) {
        // getenv points into the environment, which the setenv below may overwrite, so the text is
        // copied into old_ first.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // A variable that was set but empty comes back empty; one that did not exist is removed again.
    ~EnvVar() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // The pointer is kept, not the text, so the name must outlive this object; the tests pass
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

class SavePersistentDataTest : public ::testing::Test {
protected:
    // The folder setting is process-wide. This body runs before temp is destroyed, so the setting
    // never points at a folder that has gone.
    ~SavePersistentDataTest() override { PersistentData::SetFolder({}); }
    TempFolder temp;
    LogCapture log;
};

TEST_F(SavePersistentDataTest, DefaultFolderFollowsXdgThenHomeAndIsCreated) {
    std::filesystem::path xdg = temp.Path() / "xdg", home = temp.Path() / "home";
    {
        // The inner block restores both variables before the loop below sets them again.
        EnvVar x("XDG_DATA_HOME", xdg.c_str());
        EnvVar h("HOME", home.c_str());
        EXPECT_EQ(PersistentData::Folder(), xdg / "Korvessa");
        EXPECT_TRUE(std::filesystem::is_directory(xdg / "Korvessa"));
    }
    // Unset, empty and relative values must all fall back to HOME. The cast gives the list one
    // element type; a bare nullptr beside the literals would not compile.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        EnvVar x("XDG_DATA_HOME", ignored);
        EnvVar h("HOME", home.c_str());
        EXPECT_EQ(PersistentData::Folder(), home / ".local/share/Korvessa") << (ignored ? ignored : "unset");
        // The first pass creates this folder and the next two find it there, so an existing folder
        // must be accepted too.
        EXPECT_TRUE(std::filesystem::is_directory(home / ".local/share/Korvessa"));
    }
}

TEST_F(SavePersistentDataTest, SetFolderWinsAndEmptyGoesBackToTheDefault) {
    EnvVar x("XDG_DATA_HOME", (temp.Path() / "xdg").c_str());
    // Neither "pref" nor the folder below it exists yet, so both levels have to be made.
    PersistentData::SetFolder(temp.Path() / "pref" / "Korvessa");
    EXPECT_EQ(PersistentData::Folder(), temp.Path() / "pref" / "Korvessa");
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "pref" / "Korvessa"));
    PersistentData::SetFolder({});
    EXPECT_EQ(PersistentData::Folder(), temp.Path() / "xdg" / "Korvessa");
}

TEST_F(SavePersistentDataTest, FolderThatCannotBeCreatedIsLogged) {
    // A plain file stands where a parent folder is needed, so nothing can be created beneath it.
    temp.Write("file", "x");
    PersistentData::SetFolder(temp.Path() / "file" / "Korvessa");
    // The failure goes to the log and not to the caller: Folder() still returns the path that was
    // set.
    EXPECT_EQ(PersistentData::Folder(), temp.Path() / "file" / "Korvessa");
    EXPECT_TRUE(log.Contains(LogLevel::Error, {(temp.Path() / "file" / "Korvessa").string()}));
}

TEST_F(SavePersistentDataTest, WriteReplacesTheFileWholeAndLeavesNothingElse) {
    auto file = temp.Path() / "data.qnl";
    PersistentData::WriteWholeFileAtomically(file, "first");
    // The length is given because a bare literal would stop at the zero byte: 3 + 1 + 2 = 6.
    PersistentData::WriteWholeFileAtomically(file, std::string("sec\0nd", 6));
    EXPECT_EQ(PersistentData::ReadWholeFile(file), std::string("sec\0nd", 6));
    std::string big(100000, 'x');
    PersistentData::WriteWholeFileAtomically(file, big);
    EXPECT_EQ(PersistentData::ReadWholeFile(file), big);
    // Going from 100000 bytes to none would show old content left behind.
    PersistentData::WriteWholeFileAtomically(file, "");
    EXPECT_EQ(PersistentData::ReadWholeFile(file), "");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(temp.Path())) ++entries;
    // One entry after four writes means no temporary file stayed beside the data.
    EXPECT_EQ(entries, 1u);
    EXPECT_TRUE(PersistentData::Exists(file));
    EXPECT_FALSE(PersistentData::Exists(temp.Path() / "other"));
}

TEST_F(SavePersistentDataTest, FailuresNameTheFileAndTheReason) {
    auto missing = temp.Path() / "absent.qnl";
    try {
        PersistentData::ReadWholeFile(missing);
        ADD_FAILURE() << "read a missing file";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot read " + missing.string() + ": No such file or directory");
    }
    try {
        // On Linux a folder can be opened for reading and only the read itself fails, so that
        // step's error has to be reported too.
        PersistentData::ReadWholeFile(temp.Path());
        ADD_FAILURE() << "read a folder";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Is a directory"), std::string::npos) << e.what();
    }

    // A folder in the way: the rename fails, the folder stays, and no temporary file is left.
    auto blocked = temp.Path() / "data.qnl";
    std::filesystem::create_directories(blocked / "inside");
    try {
        PersistentData::WriteWholeFileAtomically(blocked, "text");
        ADD_FAILURE() << "wrote over a folder";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 tests for a prefix; the system's reason after the colon is left
        // open.
        EXPECT_EQ(std::string(e.what()).rfind("cannot write " + blocked.string() + ": ", 0), 0u) << e.what();
    }
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(temp.Path())) ++entries;
    // The one entry is the blocking folder itself; the iterator does not descend to "inside".
    EXPECT_EQ(entries, 1u);

    auto noFolder = temp.Path() / "gone" / "data.qnl";
    // Writing does not create a missing parent folder.
    EXPECT_THROW(PersistentData::WriteWholeFileAtomically(noFolder, "text"), std::runtime_error);
}

}  // namespace
}  // namespace kv::test
