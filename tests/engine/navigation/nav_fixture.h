#pragma once
// Helpers for the navigation tests: a world with a baked water surface, obstacles and agents.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_surface.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/sphere_collider.h"
#include "tests/support/test_world.h"

namespace kv::test {

inline float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

inline float PathLength(const std::vector<Vec3>& corners) {
    float d = 0;
    for (size_t i = 1; i < corners.size(); ++i) d += Vec3::Distance(corners[i - 1], corners[i]);
    return d;
}

/// How far (x, z) lies outside a box footprint of half sizes hx, hz turned by `heading` degrees around
/// `center`; negative inside.
inline float OutsideBox(Vec3 p, Vec3 center, float hx, float hz, float heading = 0) {
    const Vec3 local = Quat::AngleAxis(-heading, Vec3::Up()) * (p - center);
    const float dx = std::fabs(local.x) - hx, dz = std::fabs(local.z) - hz;
    if (dx <= 0 && dz <= 0) return std::max(dx, dz);
    return std::hypot(std::max(dx, 0.0f), std::max(dz, 0.0f));
}

class NavTest : public ::testing::Test {
protected:
    static constexpr float kRadius = 1.2f;

    NavTest() { Layers::LoadDefaults(); }

    NavigationWorld& World() { return w.runtime.GetService<NavigationWorld>(); }

    /// A water surface of `size` at `center`, not baked yet.
    NavSurface& AddSurface(Vec2 size = {100, 100}, Vec3 center = {}) {
        SceneObject& o = w.Create("Water");
        o.Place().SetPosition(center);
        NavSurface& s = o.AddComponent<NavSurface>();
        s.size = size;
        s.agentRadius = kRadius;
        return s;
    }

    /// A box obstacle on the "Obstacle" layer.
    BoxCollider& AddBox(Vec3 position, Vec3 size, float heading = 0, const std::string& name = "Rock") {
        SceneObject& o = w.Create(name);
        o.SetLayer(Layers::NameToLayer("Obstacle"));
        o.Place().SetPosition(position);
        o.Place().SetEulerAngles({0, heading, 0});
        BoxCollider& b = o.AddComponent<BoxCollider>();
        b.SetSize(size);
        return b;
    }

    NavAgent& AddAgent(Vec3 position, const std::string& name = "Ship") {
        SceneObject& o = w.Create(name);
        o.Place().SetPosition(position);
        NavAgent& a = o.AddComponent<NavAgent>();
        a.speed = 6;
        a.acceleration = 20;
        a.angularSpeed = 360;
        a.radius = kRadius;
        return a;
    }

    bool Walkable(Vec3 p, float reach = 0.05f) {
        Vec3 hit;
        return World().SamplePosition(p, reach, hit);
    }

    /// Steps until the condition holds or `seconds` of game time have passed; true if it held.
    template <class F>
    bool StepUntil(F done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / w.frame); ++i) {
            if (done()) return true;
            w.Step();
        }
        return done();
    }

    TestWorld w;
};

}  // namespace kv::test
