#pragma once
// Mine: armed until an enemy ship touches its trigger; that enemy alone takes the damage, and the mine
// blows up, leaving its explosion effect behind.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/render/particle_system.h"

class Mine : public kv::Component {
    KV_COMPONENT(Mine)
public:
    static void Describe(kv::Schema<Mine>& s);
    /// Run when the file is read: a negative damage would heal.
    void Validate() const;

    void OnStart() override;
    /// Anything but an enemy ship (the player's ship, cannon balls, pickups) leaves the mine armed.
    void OnTriggerEnter(kv::Collider& other) override;

private:
    void Explode();

    int damage = 0;
    kv::Ref<kv::ParticleSystem> particle;
    bool exploded = false;
};
