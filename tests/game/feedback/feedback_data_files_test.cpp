// Broken feedback data stops the load with an error naming the file and the field, instead of a level
// whose first hit or landing fails.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/engine_types.h"
#include "game/game_session.h"
#include "game/register_types.h"
#include "tests/support/refused_file.h"
#include "tests/support/temp_assets.h"

namespace {

// Each case breaks a single field and expects the refusal to name exactly that file and field.
TEST(FeedbackDataFiles, MissingTemplatesEmptyPoolsAndCurvesWithoutKeysAreRefused) {
    kv::RegisterEngineTypes();
    GameCore::RegisterGameTypes();
    struct Case {
        const char* file;
        const char* text;
        const char* field;
    };
    // Three kinds of fault: a template that is not set, a pool count of zero, and a curve with no
    // keys. The rest of each pool is filled in properly, for instance a count of 4 where the
    // template is left out, so that the expected field is the one at fault.
    const Case cases[] = {
        {"templates/NoText.template.json", R"({"root": {"components": [{"type": "TextPool"},
            {"type": "FloatingTextManager", "fields": {"amountToPool": 4}}]}})", "textTemplate"},
        {"templates/NoTexts.template.json", R"({"root": {"components": [{"type": "TextPool"},
            {"type": "FloatingTextManager", "fields": {"textTemplate": {"template": "templates/T.template.json"},
             "amountToPool": 0}}]}})", "amountToPool"},
        {"templates/NoBlast.template.json", R"({"root": {"components": [
            {"type": "ExplosionParticlePool", "fields": {"initialCount": 4}}]}})", "objectTemplate"},
        {"templates/NoBlasts.template.json", R"({"root": {"components": [{"type": "ExplosionParticlePool",
            "fields": {"objectTemplate": {"template": "templates/P.template.json"}, "initialCount": 0}}]}})", "initialCount"},
        {"templates/NoIcons.template.json", R"({"root": {"components": [{"type": "XPTween",
            "fields": {"objectTemplate": {"template": "templates/I.template.json"}, "initialCount": 0}}]}})", "initialCount"},
        {"templates/NoMarker.template.json", R"({"root": {"components": [{"type": "EnemyIndicatorController"}]}})",
         "indicatorTemplate"},
        {"templates/NoFlight.template.json", R"({"root": {"components": [
            {"type": "CannonBall", "fields": {"speed": 10, "motionCurve": []}}]}})", "motionCurve"},
    };
    kv::test::TempFolder folder;
    // The zero-count cases refer to these templates. They have to exist with the right component,
    // or the load could stop at the reference instead of the count.
    folder.Write("templates/T.template.json", R"({"root": {"components": [{"type": "FloatingCanvas"}]}})");
    folder.Write("templates/P.template.json", R"({"root": {"components": [{"type": "Particle"}]}})");
    folder.Write("templates/I.template.json", R"({"root": {"components": [{"type": "XPImage"}]}})");
    for (const Case& c : cases) folder.Write(c.file, c.text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        kv::AssetDatabase db(folder.Path());
        const auto refusal = kv::test::RefusalOf(db, c.file);
        if (!refusal) {
            ADD_FAILURE() << "loaded";
            // Goes on to the next case, since there is no refusal to inspect and the remaining
            // files should still be reported.
            continue;
        }
        EXPECT_EQ(refusal->file, c.file);
        EXPECT_EQ(refusal->field, c.field) << refusal->message;
    }
}

}  // namespace

namespace {

// Reads the game's own asset folder rather than test data, so a scene added to the build list is
// covered without a change here.
TEST(FeedbackDataFiles, EveryLevelHoldsTheFeedbackBesideItsCannonBalls) {
    const auto assets = GameCore::GameSession::DefaultAssetsFolder();
    // If the file cannot be opened, the parser gets empty input and throws, which fails the test.
    const nlohmann::json list = nlohmann::json::parse(std::ifstream(assets / "build_list.json"));
    int levels = 0;
    for (const auto& path : list.at("scenes")) {
        const std::string scene = path.get<std::string>();
        // Leaving out the first letter matches both Transition and transition. Such scenes are
        // skipped and do not count as levels.
        if (scene.find("ransition") != std::string::npos) continue;
        SCOPED_TRACE(scene);
        ++levels;
        const nlohmann::json data = nlohmann::json::parse(std::ifstream(assets / scene));
        int feedback = 0;
        for (const auto& o : data.at("objects")) {
            // Objects without a template fall back to an empty string and add nothing. The total
            // must be exactly one, so a second copy in a level fails as well as a missing one.
            feedback += o.value("template", "") == "templates/feedback/Feedback.template.json" ? 1 : 0;
        }
        EXPECT_EQ(feedback, 1) << "damage numbers and explosions come from this one object";
    }
    // Guards against a pass with nothing checked: if the list were empty or the filter skipped too
    // much, the loop alone would not fail. At least three levels are needed.
    EXPECT_GT(levels, 2);
}

}  // namespace
