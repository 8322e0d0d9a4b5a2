/*
 * Connects an authored ExperienceUser to an authored text; with either reference empty, the
 * component does nothing.
 */
#pragma once
// LevelTextController: a label showing a ship's level, updated at every level-up.

#include "engine/core/component.h"
#include "engine/ui/ui_text.h"
#include "game/progression/experience_user.h"

namespace GameCore::LevelSystem::UI {

class LevelTextController : public kv::Component {
    KV_COMPONENT(LevelTextController)
public:
    static void Describe(kv::Schema<LevelTextController>& s) {
        s.Field("tmp", &LevelTextController::tmp);
        s.Field("experienceUser", &LevelTextController::experienceUser);
    }

    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    // Takes the level as an argument, so it serves both as the event's handler and as the call
    // OnStart makes with the present level.
    void UpdateText(int level);

private:
    kv::Ref<kv::UiText> tmp;
    kv::Ref<ExperienceUser> experienceUser;
};

}  // namespace GameCore::LevelSystem::UI
