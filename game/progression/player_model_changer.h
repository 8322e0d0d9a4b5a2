#pragma once
// PlayerModelChanger: shows the small boat model below changeLevel and the full ship model from it on,
// at start (so a saved level shows the right model at once) and at every level-up.

#include "engine/core/component.h"

namespace kv {
class SceneObject;
}
class PlayerExperienceUser;

class PlayerModelChanger : public kv::Component {
    KV_COMPONENT(PlayerModelChanger)
public:
    static void Describe(kv::Schema<PlayerModelChanger>& s);

    PlayerModelChanger();
    ~PlayerModelChanger() override;

    void OnCreate() override;
    void OnEnable() override;
    /// Throws std::logic_error without a PlayerExperienceUser on the object.
    void OnStart() override;
    void OnDisable() override;

private:
    /// Throws std::logic_error naming a missing model, before changing either.
    void OnLevelUp(int level);

    kv::Ref<kv::SceneObject> sandalModel;
    kv::Ref<kv::SceneObject> shipModel;
    int changeLevel = 3;
    kv::Ref<PlayerExperienceUser> _experienceUser;
};
