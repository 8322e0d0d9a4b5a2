// Nesting and message limits of the JSON readers: input deep enough to overflow a recursive reader or
// printer is refused naming the file, and no message quotes more than a short piece of a value.

#include "engine/core/json_limits.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/engine_types.h"
#include "engine/physics/layers.h"
#include "engine/scenes/build_list.h"
#include "tests/support/temp_assets.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

// Both strings use the count-and-character constructor, so Nested(2) gives "[[1]]". The inside
// text sits at the deepest level and adds no level itself when it is a plain value.
std::string Nested(int depth, const std::string& inside = "1") {
    return std::string(static_cast<size_t>(depth), '[') + inside + std::string(static_cast<size_t>(depth), ']');
}

// The object case puts one brace around kMaxJsonDepth arrays and so lands one past the limit. The
// comma case holds twice that many opening brackets but is never deeper than the limit, so a
// reader that only totalled them would fail it.
TEST(JsonLimits, DepthCountsBracketsOutsideStringsOnly) {
    const struct {
        const char* what;
        std::string text;
        bool refused;
    } cases[] = {
        {"at the limit", Nested(kMaxJsonDepth), false},
        {"one past it", Nested(kMaxJsonDepth + 1), true},
        {"objects and arrays both count", "{\"a\":" + Nested(kMaxJsonDepth) + "}", true},
        {"brackets inside a string", "[\"" + std::string(1000, '[') + "\"]", false},
        {"an escaped quote does not end the string", "[\"\\\"" + std::string(1000, '{') + "\"]", false},
        {"closing brackets bring the depth back", Nested(kMaxJsonDepth) + "," + Nested(kMaxJsonDepth), false},
        {"not JSON at all is left to the parser", "]]]][[", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the presence of a problem is compared; the wording is checked through the loaders
        // in the last test.
        EXPECT_EQ(JsonDepthProblem(c.text).has_value(), c.refused);
    }
}

TEST(JsonLimits, ShownValuesStayShortWhateverTheirSizeOrDepth) {
    // Parsed, not built: the library's copies recurse per level.
    const nlohmann::json deep = nlohmann::json::parse(Nested(100000));
    EXPECT_LE(ShownJson(deep).size(), 60u);
    EXPECT_LE(ShownJson(nlohmann::json(std::string(1 << 20, 'x'))).size(), 60u);
    // Printed whole this would take 200001 characters: 100000 digits, 99999 commas and two
    // brackets.
    EXPECT_LE(ShownJson(nlohmann::json(std::vector<int>(100000, 7))).size(), 60u);
    EXPECT_EQ(ShownJson(nlohmann::json{{"a", 1}}), "{\"a\":1}");
    // The dots count towards the limit: seven brackets and three dots make the ten characters
    // asked for.
    EXPECT_EQ(ShownJson(deep, 10), "[[[[[[[...");
}

TEST(JsonLimits, EveryReaderRefusesDeepFilesNamingThem) {
    RegisterEngineTypes();
    TestWorld world;
    TempFolder folder;
    std::string children = "{\"name\": \"Leaf\"}";
    // Wraps from the leaf outwards, adding an object and an array each turn, so the text ends
    // 10001 levels deep.
    for (int i = 0; i < 5000; ++i) children = "{\"name\": \"N\", \"children\": [" + children + "]}";
    folder.Write("scenes/children.scene.json", "{\"objects\": [" + children + "]}");
    // Here the objects themselves are shallow and the depth sits in a component's field value,
    // unlike the file above.
    folder.Write("scenes/value.scene.json",
                 "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"UiRect\", \"fields\": {\"size\": " +
                     Nested(100000) + "}}]}]}");
    folder.Write("templates/deep.template.json", "{\"root\": {\"name\": \"T\", \"children\": [" + children + "]}}");
    folder.Write("data/deep.asset.json", "{\"type\": \"X\", \"fields\": {\"a\": " + Nested(100000) + "}}");
    folder.Write("build_list.json", "{\"scenes\": " + Nested(100000, "\"a\"") + "}");
    folder.Write("layers.json", "{\"layers\": " + Nested(100000, "\"a\"") + "}");
    AssetDatabase db(folder.Path());

    // The loads are kept as functions so that each one throws inside the try below, not while the
    // table is built.
    const struct {
        const char* file;
        std::function<void()> load;
    } cases[] = {
        {"scenes/children.scene.json", [&] { db.BuildScene("scenes/children.scene.json"); }},
        {"scenes/value.scene.json", [&] { db.BuildScene("scenes/value.scene.json"); }},
        {"templates/deep.template.json", [&] { db.LoadTemplate("templates/deep.template.json"); }},
        {"data/deep.asset.json", [&] { db.LoadAsset("data/deep.asset.json"); }},
        {"build_list.json", [&] { BuildList::Load(db, "build_list.json"); }},
        {"layers.json", [&] { Layers::Load((folder.Path() / "layers.json").string()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            c.load();
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.file), std::string::npos) << message;
            // The number is written out here, so changing kMaxJsonDepth means changing this text
            // too.
            EXPECT_NE(message.find("nested deeper than 128 levels"), std::string::npos) << message;
        }
    }
    // The layer table outlives this test, so the defaults are put back for whatever runs next in
    // the process.
    Layers::LoadDefaults();
}

}  // namespace
}  // namespace kv::test
