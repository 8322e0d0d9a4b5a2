#pragma once
// Helpers for the physics tests: objects with one collider, and result lists read as names.

#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/sphere_collider.h"
#include "tests/support/test_world.h"

namespace kv::test {

/// A new object at `position` carrying one collider of type C.
template <class C>
C& AddCollider(TestWorld& w, const std::string& name, Vec3 position, Vec3 euler = {}, Vec3 scale = {1, 1, 1}) {
    SceneObject& o = w.Create(name);
    o.Place().SetPosition(position);
    o.Place().SetEulerAngles(euler);
    o.Place().SetLocalScale(scale);
    return o.AddComponent<C>();
}

inline std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> out;
    for (const Collider* c : colliders) out.push_back(c ? c->Owner().Name() : "null");
    return out;
}

}  // namespace kv::test
