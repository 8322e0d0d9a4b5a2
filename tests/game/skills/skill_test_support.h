#pragma once
// The skills' test bench: the shipped assets in a world stepped one physics step per frame, with the
// player's ship from its template and helpers to read and write authored fields.

#include <string>
#include <vector>

#include "tests/game/combat/combat_fixture.h"
#include "engine/assets/asset_database.h"
#include "engine/core/runtime.h"
#include "engine/engine_types.h"
#include "engine/physics/layers.h"
#include "game/game_flow/game_manager.h"
#include "game/game_session.h"
#include "game/register_types.h"
#include "game/save_system/save_manager.h"
#include "game/skills/skill_data.h"
#include "game/skills/skill_user.h"
#include "tests/support/test_world.h"

namespace skills_test {

using combat_test::GetField;
using combat_test::SetField;

constexpr double kFrame = 0.02;  // exactly one physics step per frame

class SkillsBench : public ::testing::Test {
protected:
    SkillsBench() : db(GameCore::GameSession::DefaultAssetsFolder()) {
        kv::RegisterEngineTypes();
        GameCore::RegisterGameTypes();
        kv::Layers::LoadDefaults();
        QuenlowGames::SaveSystem::SaveManager::ResetForTests();
        GameCore::GameManager::ResetForTests();
    }
    ~SkillsBench() override {
        QuenlowGames::SaveSystem::SaveManager::ResetForTests();
        GameCore::GameManager::ResetForTests();
    }

    kv::SceneObject& Template(const char* path) { return *db.LoadTemplate(path).root; }
    template <class T>
    T& Asset(const char* path) {
        return dynamic_cast<T&>(db.LoadAsset(path));
    }
    kv::SceneObject& SpawnAt(const char* templatePath, kv::Vec3 at, float heading = 0) {
        return kv::Spawn(Template(templatePath), at, kv::Quat::Euler(0, heading, 0));
    }
    /// The shipped player ship, started.
    kv::SceneObject& SpawnPlayer(kv::Vec3 at = {}, float heading = 0) {
        kv::SceneObject& ship = SpawnAt("templates/PlayerShip.template.json", at, heading);
        w.Step();
        return ship;
    }
    /// A bare ship (no movement, no collider) whose SkillUser owns `skills`.
    SkillUser& SpawnUser(std::vector<SkillBehaviour*> skills, kv::Vec3 at = {}, float heading = 0) {
        auto tmpl = kv::SceneObject::CreateDetached("Ship");
        auto& user = tmpl->AddComponent<SkillUser>();
        std::vector<kv::Ref<SkillBehaviour>> refs(skills.begin(), skills.end());
        SetField(user, "skills", refs);
        return *kv::Spawn(*tmpl, at, kv::Quat::Euler(0, heading, 0)).GetComponent<SkillUser>();
    }
    int Remaining(const char* skillPath) { return Asset<SkillBehaviour>(skillPath).GetRemainingRepeatRate(); }

    kv::test::TestWorld w{kFrame};
    kv::AssetDatabase db;
};

}  // namespace skills_test
