// Broken skill data stops the load with an error naming the file and the field, instead of a skill that
// silently does nothing in play.

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/asset_database.h"
#include "engine/engine_types.h"
#include "game/register_types.h"
#include "tests/support/refused_file.h"
#include "tests/support/temp_assets.h"

namespace {

// Writes small asset and template files with one unusable value each, loads them through an
// AssetDatabase and checks which file and field the refusal names. The types are registered first,
// because the files refer to them by name. The rows cover a field left out, a zero where a
// positive rate is needed and an empty list.
TEST(SkillDataFiles, UnusableSkillValuesAreRefusedNamingTheFileAndTheField) {
    kv::RegisterEngineTypes();
    GameCore::RegisterGameTypes();
    struct Case {
        const char* file;
        const char* text;
        const char* field;
    };
    // The other fields a row needs are filled in, so the refusal has one field to name. In NoUses
    // the field is present and its value of 0 is what is refused.
    const Case cases[] = {
        {"data/NoCurve.asset.json", R"({"type": "DashBehaviour", "fields": {"repeatRate": 2, "speed": 2}})", "dashCurve"},
        {"data/NoUses.asset.json",
         R"({"type": "DashBehaviour", "fields": {"repeatRate": 0, "speed": 2, "dashCurve": [[0, 1]]}})", "repeatRate"},
        {"data/NoMine.asset.json", R"({"type": "MineBehaviour", "fields": {"repeatRate": 1}})", "mine"},
        {"data/NoTargets.asset.json",
         R"({"type": "MissileBehaviour", "fields": {"repeatRate": 1, "missileTemplate": {"template": "templates/M.template.json"}}})",
         "targetLayer"},
        {"data/NoSkill.asset.json", R"({"type": "SkillData", "fields": {"sprite": "sprites/x.png"}})", "skill"},
        {"templates/Spawner.template.json", R"({"root": {"components": [{"type": "SkillSpawner"}]}})",
         "skillCollectible"},
        {"templates/Pickup.template.json",
         R"({"root": {"components": [{"type": "SkillCollectible"}, {"type": "RandomSkillPicker", "fields": {"skills": []}}]}})",
         "skills"},
        {"templates/Flat.template.json",
         R"({"root": {"components": [{"type": "MissileProjectile", "fields": {"speed": 10}}]}})", "speedingCurve"},
    };
    kv::test::TempFolder folder;
    // A valid projectile for NoTargets to refer to, so that row fails on its own targetLayer and
    // not on the template behind it.
    folder.Write("templates/M.template.json",
                 R"({"root": {"components": [{"type": "MissileProjectile", "fields": {"speed": 10, "speedingCurve": [[0, 1]]}}]}})");
    for (const Case& c : cases) folder.Write(c.file, c.text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new database for each row, so nothing loaded or refused earlier can affect the result.
        kv::AssetDatabase db(folder.Path());
        const auto refusal = kv::test::RefusalOf(db, c.file);
        if (!refusal) {
            ADD_FAILURE() << "loaded";
            // There is no refusal to look into, so the checks below must be skipped.
            continue;
        }
        EXPECT_EQ(refusal->file, c.file);
        EXPECT_EQ(refusal->field, c.field) << refusal->message;
    }
}

}  // namespace
