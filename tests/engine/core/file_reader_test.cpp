// Every file the game and its tools read goes through one reader: a FIFO, a folder or a file above its
// kind's limit is refused at once with a message naming the file, before a byte of it is read.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/core/file_reader.h"
#include "engine/core/json_limits.h"
#include "engine/navigation/nav_bake_store.h"
#include "engine/physics/layers.h"
#include "tests/support/temp_assets.h"

namespace kv {
namespace {

TEST(FileReader, RefusesWhatIsNotARegularFileOfItsSizeNamingIt) {
    test::TempFolder folder;
    const auto at = [&](const char* name) { return folder.Path() / name; };
    // Not used by the table; it is the file that must be accepted at the end.
    folder.Write("small.json", "{}");
    const struct {
        const char* what;
        // Makes the file and returns its path. It runs only when the case's turn comes, and a case
        // that needs a link makes the link's target first.
        std::function<std::filesystem::path()> make;
        FileKind kind;
        // The cause is what code can branch on and the reason is what a person reads, so both are
        // checked.
        FileReadError::Why why;
        const char* reason;
    } cases[] = {
        {"a missing file", [&] { return at("absent.json"); }, FileKind::Data, FileReadError::Why::Missing, "No such file"},
        {"a folder", [&] { std::filesystem::create_directories(at("folder")); return at("folder"); }, FileKind::Data,
         FileReadError::Why::Folder, "Is a directory"},
        // A FIFO without a writer would block an ordinary open for ever.
        {"a FIFO", [&] { ::mkfifo(at("fifo").c_str(), 0644); return at("fifo"); }, FileKind::Data,
         FileReadError::Why::NotRegular, "not a regular file"},
        {"a symbolic link to a FIFO", [&] { ::mkfifo(at("fifo2").c_str(), 0644); std::filesystem::create_symlink(at("fifo2"), at("link")); return at("link"); },
         FileKind::Data, FileReadError::Why::NotRegular, "not a regular file"},
        // Sparse: the size is claimed without the disk holding it, as /dev/zero or a huge file would be read.
        {"a data file above its limit", [&] { folder.Write("huge.json", ""); std::filesystem::resize_file(at("huge.json"), FileSizeLimit(FileKind::Data) + 1); return at("huge.json"); },
         FileKind::Data, FileReadError::Why::TooLarge, "bytes; a data file holds at most 4194304"},
        {"a save above its limit", [&] { folder.Write("huge.qnl", ""); std::filesystem::resize_file(at("huge.qnl"), 1ull << 36); return at("huge.qnl"); },
         FileKind::Save, FileReadError::Why::TooLarge, "68719476736 bytes; a save file holds at most"},
        {"a navigation file above its limit", [&] { folder.Write("huge.nav", ""); std::filesystem::resize_file(at("huge.nav"), FileSizeLimit(FileKind::NavBake) + 1); return at("huge.nav"); },
         FileKind::NavBake, FileReadError::Why::TooLarge, "a navigation file holds at most"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Called outside the try, so a failure to set up the file ends the test with its own error
        // and is not taken for a refusal.
        const std::filesystem::path file = c.make();
        try {
            ReadWholeFile(file, c.kind);
            ADD_FAILURE() << "read it";
        } catch (const FileReadError& e) {
            EXPECT_EQ(e.Cause(), c.why);
            // Searching backwards from position 0 can match only at the very start, so this checks
            // that the message begins with the full path.
            EXPECT_EQ(std::string(e.what()).rfind("cannot read " + file.string() + ": ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // This must come before the resize below, which changes the same file.
    EXPECT_EQ(ReadWholeFile(at("small.json"), FileKind::Data), "{}");
    // Growing the file fills it with zero bytes up to exactly the limit. Together with the
    // limit-plus-one cases above, this pins the comparison: equal passes, one more byte is
    // refused.
    std::filesystem::resize_file(at("small.json"), FileSizeLimit(FileKind::Image));
    EXPECT_EQ(ReadWholeFile(at("small.json"), FileKind::Image).size(), FileSizeLimit(FileKind::Image)) << "the limit itself is allowed";
}

// The readers that skipped the guard: the layer table and the data files, as a FIFO or a huge file.
TEST(FileReader, EveryLoaderGoesThroughIt) {
    test::TempFolder folder;
    ::mkfifo((folder.Path() / "layers.json").c_str(), 0644);
    // Written empty first because resize_file needs an existing file; the next line then stretches
    // it to 17179869184 bytes, the number expected in the message.
    folder.Write("scenes/Huge.scene.json", "");
    std::filesystem::resize_file(folder.Path() / "scenes/Huge.scene.json", 1ull << 34);
    ::mkfifo((folder.Path() / "scenes/Fifo.scene.json").c_str(), 0644);
    AssetDatabase db(folder.Path());
    // The same FIFO is asked for twice, as a scene and as an image. The messages differ in "data
    // file" and "sprite file", so the kind passed in decides the word, not the file's name.
    const struct {
        const char* what;
        std::function<void()> load;
        std::string message;
    } cases[] = {
        {"layers.json as a FIFO", [&] { Layers::Load((folder.Path() / "layers.json").string()); },
         "layers.json': cannot be read: not a regular file"},
        {"a scene as a FIFO", [&] { db.BuildScene("scenes/Fifo.scene.json"); }, "scenes/Fifo.scene.json: is not a regular file, not a data file"},
        {"a scene of 16 GB", [&] { db.BuildScene("scenes/Huge.scene.json"); },
         "scenes/Huge.scene.json: cannot read the file: 17179869184 bytes; a data file holds at most 4194304"},
        {"a sprite as a FIFO", [&] { db.ReadText("scenes/Fifo.scene.json", FileKind::Image); }, "is not a regular file, not a sprite file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.load();
            ADD_FAILURE() << "loaded it";
        } catch (const std::exception& e) {
            // Each loader words its own beginning, so only the part that names the file or the
            // reason is looked for.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Puts the shared layer table back to its defaults, since a load of it was attempted above.
    Layers::LoadDefaults();
}

TEST(MessageText, BytesThatAreNotUtf8OrControlCharactersAreEscaped) {
    const struct {
        // Strings rather than char pointers, because one input contains a NUL; its length of 13 is
        // passed explicitly so that the text after the NUL is kept. The literal "a\xff" "b" is
        // split because b is a hex digit and would otherwise join the escape.
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\xa2", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\xa2"},
        {"a\xff" "b", "a\\xffb"},
        {"cut \xe2\x82", "cut \\xe2\\x82"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"beyond \xf4\x90\x80\x80", "beyond \\xf4\\x90\\x80\\x80"},
        {std::string("nul\0tab\tline\n", 13), "nul\\x00tab\\x09line\\x0a"},
    };
    // Valid sequences of two, three and four bytes pass unchanged, while a bad sequence is escaped
    // byte by byte. The bad ones are a character missing its last byte, a slash spelled in two
    // bytes, the surrogate U+D800 and U+110000, one past the last code point. Tab and newline are
    // escaped as well.
    for (const auto& c : cases) EXPECT_EQ(Printable(c.in), c.out) << c.in;
    // A cut never splits a character.
    EXPECT_EQ(CutShort("\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", 7), "\xe2\x82\xac...");
}

}  // namespace
}  // namespace kv
