#pragma once
// Helpers for the combat tests: authored fields set through the types' schemas (as a data file would
// set them), data assets made in code, ships with a collider and a health, and a filled ball pool.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/schema.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/sphere_collider.h"
#include "game/combat/cannon.h"
#include "game/combat/cannon_ball.h"
#include "game/combat/cannon_ball_pool.h"
#include "game/combat/damageable_data.h"
#include "game/combat/health.h"
#include "game/combat/ship_combat_data.h"
#include "game/libraries/events/game_event_shot_arg.h"
#include "game/libraries/events/game_event_vec3.h"
#include "tests/support/test_world.h"

namespace combat_test {

/// Sets the described field `name` of `owner`; V must be the field's exact type.
template <class T, class V>
void SetField(T& owner, const char* name, V value) {
    const kv::FieldInfo* f = kv::SchemaOf<T>().Find(name);
    if (!f) throw std::logic_error(std::string("no described field ") + name);
    if (*f->type != typeid(V)) throw std::logic_error(std::string("field ") + name + " is of another type");
    *static_cast<V*>(f->address(*f, &owner)) = std::move(value);
}

/// Reads the described field `name` of `owner`; V must be the field's exact type.
template <class V, class T>
const V& GetField(const T& owner, const char* name) {
    const kv::FieldInfo* f = kv::SchemaOf<T>().Find(name);
    if (!f) throw std::logic_error(std::string("no described field ") + name);
    if (*f->type != typeid(V)) throw std::logic_error(std::string("field ") + name + " is of another type");
    return *static_cast<const V*>(f->address(*f, const_cast<T*>(&owner)));
}

inline std::unique_ptr<DamageableData> MakeHealthData(int maxHealth) {
    auto data = std::make_unique<DamageableData>();
    data->SetMaxHealth(maxHealth);
    return data;
}

struct CombatNumbers {
    float damage = 10;
    float fireRate = 2;
    float range = 12;
    float critMultiplier = 1.5f;
    float critChance = 0;
};

inline std::unique_ptr<ShipCombatData> MakeCombatData(const CombatNumbers& n) {
    auto data = std::make_unique<ShipCombatData>();
    SetField(*data, "damage", n.damage);
    SetField(*data, "fireRate", n.fireRate);
    SetField(*data, "range", n.range);
    SetField(*data, "critMultiplier", n.critMultiplier);
    SetField(*data, "critChance", n.critChance);
    return data;
}

template <class H = GameCore::Combat::Health>
H& AddHealth(kv::SceneObject& o, DamageableData& data) {
    H& h = o.AddComponent<H>();
    SetField<H>(h, "damageableData", kv::Ref<DamageableData>(&data));
    return h;
}

/// A ship: a sphere of `radius` at `position` on `layer`, with a health of `data`'s maximum (full at start).
template <class H = GameCore::Combat::Health>
H& AddShip(kv::test::TestWorld& w, const std::string& name, kv::Vec3 position, DamageableData& data,
           const char* layer = "Enemy", float radius = 0.5f) {
    kv::SceneObject& o = w.Create(name);
    o.SetLayer(kv::Layers::NameToLayer(layer));
    o.Place().SetPosition(position);
    o.AddComponent<kv::SphereCollider>().SetRadius(radius);
    return AddHealth<H>(o, data);
}

/// A ball template and a pool of copies of it, filled at the next start pass.
struct BallPool {
    struct Flight {
        float speed = 20;
        float heightMultiplier = 0;
    };

    BallPool(kv::test::TestWorld& w, Flight flight, int count = 8) : original(kv::SceneObject::CreateDetached("Ball")) {
        ball = &original->AddComponent<GameCore::Combat::CannonBall>();
        SetField(*ball, "speed", flight.speed);
        SetField(*ball, "heightMultiplier", flight.heightMultiplier);
        SetField(*ball, "motionCurve", kv::Curve::Constant(1));
        SetField(*ball, "onShotEvent", kv::Ref<DataAssetEvents::GameEventVec3>(&landed));
        SetField(*ball, "onShot", kv::Ref<GameEventShotArg>(&shot));
        kv::SceneObject& holder = w.Create("CannonBallPool");
        pool = &holder.AddComponent<GameCore::Pools::CannonBallPool>();
        SetField(*pool, "objectTemplate", kv::Ref<GameCore::Combat::CannonBall>(ball));
        SetField(*pool, "initialCount", count);
    }

    /// The copies in ring order (once filled).
    std::vector<GameCore::Combat::CannonBall*> Copies() const {
        std::vector<GameCore::Combat::CannonBall*> out;
        for (size_t i = 0; i < pool->Owner().ChildCount(); ++i) {
            out.push_back(pool->Owner().Child(i).GetComponent<GameCore::Combat::CannonBall>());
        }
        return out;
    }
    int InFlight() const {
        int n = 0;
        for (auto* b : Copies()) n += b->InFlight() ? 1 : 0;
        return n;
    }

    DataAssetEvents::GameEventVec3 landed;
    GameEventShotArg shot;
    std::unique_ptr<kv::SceneObject> original;
    GameCore::Combat::CannonBall* ball = nullptr;
    GameCore::Pools::CannonBallPool* pool = nullptr;
};

}  // namespace combat_test
