// Every broken file of tests/corpus/broken/ is refused by its loader with the error that
// tests/corpus/broken/expected.txt gives for it: one short message naming the file and the problem.
// The folder a file sits in chooses its loader.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/engine_types.h"
#include "engine/navigation/nav_bake_store.h"
#include "engine/physics/layers.h"
#include "engine/render/obj_loader.h"
#include "engine/render/sprite_library.h"
#include "engine/scenes/build_list.h"
#include "game/register_types.h"
#include "game/save_system/saved_data.h"
#include "game/save_system/saver.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

// Runs a table of bad inputs against the real loaders, in both directions. The manifest is read
// line by line; the folder part of each path picks a loader, and what the loader throws is
// compared with the expected text. Afterwards the folder itself is walked, so that a case without
// a manifest line fails too. The corpus is found from this source file's own path, so the source
// tree must be present where the test runs.
const std::filesystem::path kCorpus = std::filesystem::path(__FILE__).parent_path() / "broken";

// Binary mode keeps the bytes as they are on disk, since the image cases are not text. A file that
// cannot be opened gives an empty string, not an error.
std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The error the file's loader gives, or "" when it took the file.
std::string ErrorOf(const std::string& relative, AssetDatabase& db) {
    const std::string folder = relative.substr(0, relative.find('/'));
    const std::filesystem::path full = kCorpus / relative;
    // The loaders that go through the database take the relative path, because the database is
    // rooted at the corpus; the others need the full path, or the bytes with the relative path as
    // the name to report. Only the chosen entry is called.
    const std::map<std::string, std::function<void()>> loaders = {
        {"scenes", [&] { db.BuildScene(relative); }},
        {"templates", [&] { db.LoadTemplate(relative); }},
        {"data", [&] { db.LoadAsset(relative); }},
        {"lists", [&] { BuildList::Load(db, relative); }},
        {"layers", [&] { Layers::Load(full.string()); }},
        {"saves", [&] { QuenlowGames::SaveSystem::Saver::Load<QuenlowGames::SaveSystem::SavedData>(full.string()); }},
        {"meshes", [&] { ObjLoader::Parse(Bytes(full), relative); }},
        {"images", [&] { SpriteLibrary::Decode(Bytes(full), relative); }},
        {"navigation", [&] { NavBakeStore::Read(full); }},
    };
    auto it = loaders.find(folder);
    if (it == loaders.end()) return "no loader for the folder " + folder;
    try {
        it->second();
    } catch (const std::exception& e) {
        return e.what();
    }
    // An empty result cannot contain a non-empty expected text, so a broken file that loads
    // without complaint fails the test.
    return "";
}

TEST(BrokenFiles, EachIsRefusedWithItsOwnShortError) {
    RegisterEngineTypes();
    GameCore::RegisterGameTypes();
    TestWorld world;
    AssetDatabase db(kCorpus);

    std::ifstream manifest(kCorpus / "expected.txt");
    ASSERT_TRUE(manifest) << "tests/corpus/broken/expected.txt";
    std::set<std::string> listed;
    std::string line;
    while (std::getline(manifest, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Only the first tab separates, so the expected text may contain tabs itself.
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << "file<TAB>error: " << line;
        const std::string file = line.substr(0, tab), expected = line.substr(tab + 1);
        SCOPED_TRACE(file);
        listed.insert(file);
        const std::string error = ErrorOf(file, db);
        EXPECT_NE(error.find(expected), std::string::npos) << "the error was: " << error.substr(0, 400);
        EXPECT_LT(error.size(), 700u) << "a message quotes at most a short piece of a value";
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
    // The layers cases load into state that belongs to no object here, so the defaults are loaded
    // again before other tests run in this process.
    Layers::LoadDefaults();

    // A file without its line would be tried by nobody.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kCorpus)) {
        // Forward slashes on every platform, to match the paths as the manifest writes them.
        std::string relative = std::filesystem::relative(entry.path(), kCorpus).generic_string();
        // A folder whose name contains .json or .nav is a case of its own, a directory standing
        // where a file is expected, and needs a manifest line; other folders only group cases.
        if (entry.is_directory() && relative.find(".json") == std::string::npos && relative.find(".nav") == std::string::npos) continue;
        // What lies inside such a folder only keeps it in place and is not a case.
        if (relative == "expected.txt" || relative.find(".json/") != std::string::npos || relative.find(".nav/") != std::string::npos) continue;
        if (relative.rfind("templates/tenfold/", 0) == 0) continue;  // the templates the multiplied scene places
        if (relative.rfind("templates/small", 0) == 0) continue;  // a good template the overrides case uses
        EXPECT_TRUE(listed.count(relative)) << relative << " has no line in expected.txt";
    }
}

}  // namespace
}  // namespace kv::test
