// korvessa-save: decoding a save file for people, encoding one exactly as the game would, and one clear
// line for every file it cannot handle.

#include "game/save_system/save_tool.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "tests/game/save_system/save_test_support.h"

namespace QuenlowGames::SaveSystem::test {
namespace {

using Cryptology::Base64Encryptor;

// Calls the decode and encode entry points directly, with string streams in place of the terminal,
// and checks the exit code, the text and the files left behind. Run is the common way in: it
// empties both streams, picks the entry point by the first argument and hands back its exit code,
// so the streams hold the latest call's text. Good files are compared with what Saver produces,
// which makes the game's own code the yardstick. Bad files go through a table whose cases share
// one temporary folder, so leftovers of an earlier case have to be removed or overwritten.
class SaveToolTest : public SaveFolderTest {
protected:
    // Encode is given no output stream, so out stays empty after it. A first word other than
    // "decode" means encode, and at() throws when an argument is left out instead of reading past
    // the end.
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        if (args.at(0) == "decode") return SaveTool::Decode(args.at(1), out, err);
        return SaveTool::Encode(args.at(1), args.at(2), err);
    }
    std::string Path(const std::string& name) const { return (folder.Path() / name).string(); }

    std::ostringstream out, err;
};

TEST_F(SaveToolTest, DecodePrintsTheRecordIndentedInFileOrder) {
    Saver::Save(SampleRecord(), SaveFile().string());
    ASSERT_EQ(Run({"decode", SaveFile().string()}), 0) << err.str();
    // The last line break is added by the tool: ToJson's indented text ends at the closing brace.
    EXPECT_EQ(out.str(), Saver::ToJson(SampleRecord(), true) + "\n");
    // Pins the layout by hand, independent of ToJson: 2 characters for the brace and line break, 2
    // spaces, 17 for the member with its comma, then a line break and 2 spaces make 24.
    EXPECT_EQ(out.str().substr(0, 24), "{\n  \"playerLevel\": 7,\n  ");
    EXPECT_EQ(err.str(), "");

    // As the game does, a hand edit's byte-order mark and line end are let through.
    out.str("");
    // The old content is read in full before Write replaces the same file, because arguments are
    // evaluated before the call.
    folder.Write("data.qnl", "\xEF\xBB\xBF" + kv::PersistentData::ReadWholeFile(SaveFile()) + "\r\n");
    ASSERT_EQ(Run({"decode", SaveFile().string()}), 0) << err.str();
    EXPECT_EQ(out.str(), Saver::ToJson(SampleRecord(), true) + "\n");
}

TEST_F(SaveToolTest, EncodeWritesTheSameBytesAsTheGame) {
    Saver::Save(SampleRecord(), Path("by-game.qnl"));
    // The input is the indented form that decode prints, so this is the decode, edit, encode round
    // trip with no edit made. Equal bytes mean that the floats also survived the trip through
    // text.
    folder.Write("edited.json", Saver::ToJson(SampleRecord(), true));
    ASSERT_EQ(Run({"encode", Path("edited.json"), Path("by-tool.qnl")}), 0) << err.str();
    EXPECT_EQ(kv::PersistentData::ReadWholeFile(Path("by-tool.qnl")),
              kv::PersistentData::ReadWholeFile(Path("by-game.qnl")));

    // Hand-written JSON in any member order and layout gives the file order back.
    folder.Write("hand.json", R"({ "currentLevelIndex": 3, "uiLevelIndex": 12, "playerHealth": 180,
        "playerCritChance": 0.15, "playerFireRate": 1.3, "playerDamage": 10.2, "playerSpeed": 5.5,
        "coins": 1250, "playerExp": 340, "playerLevel": 7 })");
    ASSERT_EQ(Run({"encode", Path("hand.json"), SaveFile().string()}), 0) << err.str();
    // SaveFileJson undoes the Base64, so a wrong member order would show up as readable JSON.
    EXPECT_EQ(SaveFileJson(), Saver::ToJson(SampleRecord()));
}

TEST_F(SaveToolTest, DecodeWarnsAboutMembersTheFileLacks) {
    // Two known members and one unknown one. Decoding still succeeds with exit code 0, and the
    // warnings go to err so that out holds nothing but the record.
    WriteSaveFile(Base64Encryptor::Encrypt(R"({"playerLevel":2,"coins":30,"extra":true})"));
    ASSERT_EQ(Run({"decode", SaveFile().string()}), 0);
    EXPECT_NE(out.str().find("\"coins\": 30"), std::string::npos);
    // The missing members are listed in declared order; coins stands between these two in the
    // record and is skipped because the file has it.
    EXPECT_NE(err.str().find("members missing, shown as 0: playerExp, playerSpeed"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("left out: extra"), std::string::npos) << err.str();
}

// One row of the table: the call to make, the file to prepare and a part of the message to expect.
// "@" is expanded in problem as well as in args, but not in content.
struct FileProblem {
    const char* what;
    std::vector<std::string> args;  // "@" stands for the test's folder
    const char* file;               // written first, unless null
    std::string content;
    std::string problem;
};

// Each input has one thing wrong with it, so the expected text can name a single cause. The rows
// also cover very deep nesting and very long names, which must neither crash the tool nor flood
// its message.
TEST_F(SaveToolTest, FileProblemsGiveOneLineNamingTheFileAndExitCode1) {
    std::string fullJson = Saver::ToJson(SampleRecord());
    const FileProblem cases[] = {
        {"decode, no such file", {"decode", "@/absent.qnl"}, nullptr, "", "@/absent.qnl: No such file or directory"},
        {"decode, empty file", {"decode", "@/data.qnl"}, "data.qnl", "", "@/data.qnl: the file is empty"},
        {"decode, not Base64", {"decode", "@/data.qnl"}, "data.qnl", fullJson, "@/data.qnl: not Base64"},
        {"decode, line break inside the text", {"decode", "@/data.qnl"}, "data.qnl",
         Base64Encryptor::Encrypt(fullJson).insert(8, "\n"), "@/data.qnl: not Base64: bad character byte 0x0A"},
        {"decode, not a JSON object", {"decode", "@/data.qnl"}, "data.qnl", Base64Encryptor::Encrypt("[]"),
         "@/data.qnl: not a JSON object"},
        {"decode, arrays nested 100,000 deep", {"decode", "@/data.qnl"}, "data.qnl",
         Base64Encryptor::Encrypt(std::string(100000, '[') + std::string(100000, ']')),
         "@/data.qnl: not a save record: nested deeper than 128 levels"},
        {"encode, objects nested 100,000 deep", {"encode", "@/in.json", "@/out.qnl"}, "in.json",
         [] {
             // Gives {"a":{"a": and so on down to 1, with every brace closed: the JSON is well
             // formed, and its depth is the one reason to refuse it.
             std::string deep;
             for (int i = 0; i < 100000; ++i) deep += "{\"a\":";
             return deep + "1" + std::string(100000, '}');
         }(),
         "@/in.json: not a save record: nested deeper than 128 levels"},
        {"encode, no such file", {"encode", "@/absent.json", "@/out.qnl"}, nullptr, "", "@/absent.json"},
        {"encode, not JSON", {"encode", "@/in.json", "@/out.qnl"}, "in.json", "{coins: 3}", "@/in.json: not JSON"},
        {"encode, wrong type", {"encode", "@/in.json", "@/out.qnl"}, "in.json", R"({"coins": "3"})",
         "@/in.json: member 'coins' must be a whole number"},
        {"encode, members missing", {"encode", "@/in.json", "@/out.qnl"}, "in.json",
         R"({"playerLevel": 3, "coins": 5})", "@/in.json: members missing: playerExp, playerSpeed"},
        {"encode, misspelt member", {"encode", "@/in.json", "@/out.qnl"}, "in.json",
         fullJson.substr(0, fullJson.size() - 1) + R"(,"playerLvl":3})",
         "@/in.json: members not in the record: playerLvl"},
        // A hand-made file may hold names of any length, and any number of them.
        {"encode, a member name of 100,000 characters", {"encode", "@/in.json", "@/out.qnl"}, "in.json",
         fullJson.substr(0, fullJson.size() - 1) + ",\"" + std::string(100000, 'k') + "\":3}",
         "@/in.json: members not in the record: kkkkkkkkkk"},
        {"encode, 5,000 members not in the record", {"encode", "@/in.json", "@/out.qnl"}, "in.json",
         [&] {
             // Dropping the closing brace lets members be appended to a complete record. All ten
             // real members are there, so extra0 to extra4999 are the only problem.
             std::string json = fullJson.substr(0, fullJson.size() - 1);
             for (int i = 0; i < 5000; ++i) json += ",\"extra" + std::to_string(i) + "\":1";
             return json + "}";
         }(),
         "@/in.json: members not in the record: extra0, extra1"},
        {"encode, output folder missing", {"encode", "@/in.json", "@/no/such/folder/out.qnl"}, "in.json", fullJson,
         "cannot write @/no/such/folder/out.qnl"},
    };
    // Each search starts again at the front of the string, so the folder's own path must not
    // contain "@", or the loop would not end.
    auto expand = [&](std::string s) {
        for (size_t at; (at = s.find('@')) != std::string::npos;) s.replace(at, 1, folder.Path().string());
        return s;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows with no file of their own, and rows that write in.json, must not see a save left by
        // an earlier row.
        std::filesystem::remove(SaveFile());
        if (c.file) folder.Write(c.file, c.content);
        std::vector<std::string> args;
        for (const auto& a : c.args) args.push_back(expand(a));

        EXPECT_EQ(Run(args), 1);
        EXPECT_EQ(out.str(), "");
        std::string message = err.str();
        // rfind with position 0 looks at the start only, so this is a prefix test. It also rules
        // out an empty message, for which the next check would hold by wraparound.
        EXPECT_EQ(message.rfind("korvessa-save: ", 0), 0u) << message;
        // The first line break being the last character means there is exactly one, at the end.
        EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
        EXPECT_NE(message.find(expand(c.problem)), std::string::npos) << message.substr(0, 400);
        // The folder's path differs from machine to machine, so its length is allowed on top of
        // the fixed 400.
        EXPECT_LT(message.size(), 400u + folder.Path().string().size()) << "names and values are cut short";
        // A refused encode must not leave a half-made or empty output file.
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out.qnl"));
    }
}

// Renaming over whatever is at the target replaced a device node, a FIFO or a symbolic link with a file:
// such a target is refused with exit code 2 and left as it is; a link is followed to its file.
TEST_F(SaveToolTest, EncodeRefusesATargetThatIsNotAFileWithExitCode2) {
    folder.Write("in.json", Saver::ToJson(SampleRecord()));
    const auto fifo = folder.Path() / "fifo.qnl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_directories(folder.Path() / "folder.qnl");
    // The link itself is neither a FIFO nor a folder, so this row passes only if the tool looks at
    // what the link leads to.
    std::filesystem::create_symlink(fifo, folder.Path() / "link-to-fifo.qnl");
    const struct {
        const char* target;
        const char* problem;
    } cases[] = {
        {"fifo.qnl", "it is a FIFO, not a regular file"},
        {"folder.qnl", "it is a folder, not a regular file"},
        {"link-to-fifo.qnl", "fifo.qnl, where it links, is a FIFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Opening a FIFO for writing normally waits for a reader, and there is none here: the kind
        // of target has to be found out before it is opened.
        EXPECT_EQ(Run({"encode", Path("in.json"), Path(c.target)}), SaveTool::kBadTarget);
        EXPECT_NE(err.str().find("korvessa-save: cannot write " + Path(c.target)), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(c.problem), std::string::npos) << err.str();
    }
    // symlink_status does not follow links, so this looks at the entry itself. The three checks
    // show that each refused target is still what it was.
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(fifo)));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "folder.qnl"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "link-to-fifo.qnl"));

    // A link to a save is followed: the file it names is written and the link stays.
    folder.Write("real.qnl", "");
    std::filesystem::create_symlink(folder.Path() / "real.qnl", folder.Path() / "link.qnl");
    EXPECT_EQ(Run({"encode", Path("in.json"), Path("link.qnl")}), SaveTool::kOk) << err.str();
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "link.qnl"));
    EXPECT_EQ(Saver::Load<SavedData>(Path("real.qnl")), SampleRecord());
}

}  // namespace
}  // namespace QuenlowGames::SaveSystem::test
