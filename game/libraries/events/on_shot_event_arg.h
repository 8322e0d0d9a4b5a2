#pragma once
// OnShotEventArg: what a cannon-ball hit passes to its listeners; a plain value, copied on assignment.

#include "engine/math/vec3.h"

class OnShotEventArg {
public:
    OnShotEventArg() = default;
    OnShotEventArg(kv::Vec3 shootpos, float damage, bool isPlayer_)
        : shootpos_(shootpos), damage_(damage), isPlayer(isPlayer_) {}

    /// World position of the ball at the moment of the hit.
    kv::Vec3 shootpos() const { return shootpos_; }
    void SetShootpos(kv::Vec3 value) { shootpos_ = value; }
    /// The damage the ball dealt to the hit object.
    float damage() const { return damage_; }
    void SetDamage(float value) { damage_ = value; }

private:
    kv::Vec3 shootpos_{};
    float damage_ = 0;

public:
    /// The hit object is the player's ship.
    bool isPlayer = false;
};
