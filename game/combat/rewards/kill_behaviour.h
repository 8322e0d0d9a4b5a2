#pragma once
// The sinking of a ship whose health died: parts switched off, an effect, a tilt and a sinking, then a
// shrink back at the surface, and the ship's object destroyed at the end.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/math/vec3.h"
#include "engine/render/particle_system.h"
#include "game/combat/health.h"

class KillBehaviour : public kv::Component {
    KV_COMPONENT(KillBehaviour)
public:
    template <class S>
    static void Describe(S& s) {
        s.Field("killDepth", &KillBehaviour::killDepth);
        s.Field("killDuration", &KillBehaviour::killDuration);
        s.Field("killRotation", &KillBehaviour::killRotation);
        s.Field("objectsToDeactive", &KillBehaviour::objectsToDeactive);
        s.Field("_health", &KillBehaviour::_health);
        s.Field("particle", &KillBehaviour::particle);
    }

    virtual void Kill();

    void OnEnable() override;
    void OnDisable() override;

protected:
    float killDepth = 1;
    float killDuration = 5;
    kv::Vec3 killRotation{-30, 0, 0};
    std::vector<kv::Ref<kv::SceneObject>> objectsToDeactive;
    kv::Ref<GameCore::Combat::Health> _health;
    kv::Ref<kv::ParticleSystem> particle;
};
