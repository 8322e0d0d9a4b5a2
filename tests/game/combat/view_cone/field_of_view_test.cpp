// The view cone: the fan of rays, the outline cut at obstacles with its edge bisection, the mesh it
// makes, cones that cannot be drawn, and redraws while the ship sails.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/combat/combat_fixture.h"
#include "engine/render/discarding_renderer.h"
#include "engine/core/log.h"
#include "engine/physics/layers.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/dynamic_mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "game/combat/view_cone/field_of_view_controller.h"
#include "game/combat/view_cone/field_of_view_presenter.h"
#include "game/libraries/utilities/seen_only.h"

namespace {

using combat_test::SetField;
using GameCore::FieldOfViewPresenter;

struct Cone {
    float angle = 90;
    float radius = 10;
    float resolution = 0.1f;
    int iterations = 4;
    bool redraw = false;
};

class ViewCone : public ::testing::Test {
protected:
    ViewCone() { w.runtime.GetService<kv::RenderSystem>().SetRenderer(&drawing); }
    ~ViewCone() override { w.runtime.GetService<kv::RenderSystem>().SetRenderer(nullptr); }

    FieldOfViewPresenter& Add(const Cone& c, kv::Vec3 at = {}, float heading = 0) {
        kv::SceneObject& o = w.Create("Cone");
        o.SetActive(false);
        o.Place().SetPosition(at);
        o.Place().SetRotation(kv::Quat::Euler(0, heading, 0));
        kv::DynamicMesh& mesh = o.AddComponent<kv::DynamicMesh>();
        o.AddComponent<kv::MeshRenderer>();
        auto& p = o.AddComponent<FieldOfViewPresenter>();
        p.viewAngle = c.angle;
        p.viewRadius = c.radius;
        SetField(p, "obstacleMask", kv::LayerBits::Of(kv::Layers::NameToLayer("Obstacle")));
        SetField(p, "meshResolution", c.resolution);
        SetField(p, "edgeResolveIteration", c.iterations);
        SetField(p, "edgeDstThreshold", 0.5f);
        SetField(p, "viewMeshFilter", kv::Ref<kv::DynamicMesh>(&mesh));
        SetField(p, "redrawWhenMoved", c.redraw);
        o.SetActive(true);
        return p;
    }
    void AddRock(kv::Vec3 at, float radius) {
        kv::SceneObject& rock = w.Create("Rock");
        rock.SetLayer(kv::Layers::NameToLayer("Obstacle"));
        rock.Place().SetPosition(at);
        rock.AddComponent<kv::SphereCollider>().SetRadius(radius);
    }
    static const kv::Mesh& MeshOf(const FieldOfViewPresenter& p) {
        return *p.Owner().GetComponent<kv::DynamicMesh>()->SharedMesh();
    }

    kv::test::TestWorld w;
    kv::DiscardingRenderer drawing;  // something draws the frames, so the cones are cast
};

TEST_F(ViewCone, AnOpenSeaGivesAnArcOfRaysRoundedHalfToEven) {
    struct Case {
        float angle, resolution, heading;
        int rays;
        int triangles;  // the arc in chords of at most 7.2 degrees, each of whole rays' steps
    };
    for (const Case c : {Case{90, 0.1f, 0, 9, 9}, Case{5, 0.5f, 0, 2, 1}, Case{7, 0.5f, 30, 4, 1}, Case{40, 1, -90, 40, 6}}) {
        SCOPED_TRACE(testing::Message() << c.angle << " x " << c.resolution);
        FieldOfViewPresenter& p = Add({.angle = c.angle, .resolution = c.resolution}, {2, 0, 3}, c.heading);
        w.Step();
        EXPECT_EQ(p.RayCount(), c.rays);
        ASSERT_EQ(p.Points().size(), static_cast<size_t>(c.rays + 1));
        for (size_t i = 0; i < p.Points().size(); ++i) {
            const float g = (c.heading - c.angle / 2 + c.angle / static_cast<float>(c.rays) * static_cast<float>(i)) *
                            kv::Mathf::Deg2Rad;
            const kv::Vec3 want = kv::Vec3{2, 0, 3} + kv::Vec3{std::sin(g), 0, std::cos(g)} * 10;
            EXPECT_TRUE(p.Points()[i] == want) << "ray " << i;
        }
        const kv::Mesh& mesh = MeshOf(p);
        EXPECT_EQ(mesh.Name(), "ViewMesh");
        EXPECT_EQ(mesh.TriangleCount(), c.triangles);
        ASSERT_EQ(mesh.Vertices().size(), static_cast<size_t>(c.triangles + 2));
        EXPECT_TRUE(mesh.Vertices()[0] == kv::Vec3::Zero()) << "the fan's centre is the cone's own origin";
        // The mesh runs from the first ray to the last through some of the points between, in the cone's
        // local space; no chord strays from the arc by more than 0.2 % of the radius.
        const kv::Quat toLocal = kv::Quat::AngleAxis(-c.heading, kv::Vec3::Up());
        size_t next = 0, last = 0;
        for (size_t k = 1; k < mesh.Vertices().size(); ++k) {
            const kv::Vec3 v = mesh.Vertices()[k];
            while (next < p.Points().size() && (toLocal * (p.Points()[next] - kv::Vec3{2, 0, 3}) - v).Length() > 1e-4f) ++next;
            ASSERT_LT(next, p.Points().size()) << "vertex " << k << " is a point of the outline, in order";
            if (k == 1) {
                EXPECT_EQ(next, 0u) << "the first ray's point";
            } else if (next > last + 1) {
                EXPECT_GE(((v + mesh.Vertices()[k - 1]) * 0.5f).Length(), 10 * 0.998f) << "chord " << k;
            }
            last = next;
            if (k + 1 == mesh.Vertices().size()) {
                EXPECT_EQ(next, p.Points().size() - 1) << "the last ray's point";
            }
        }
        w.runtime.DestroyNow(p.Owner());
    }
}

TEST_F(ViewCone, AnObstacleCutsTheRaysShortAndItsEdgesAreFoundByBisection) {
    AddRock({0, 0, 8}, 1.5f);  // straight ahead, 8 units out
    FieldOfViewPresenter& p = Add({.angle = 90, .radius = 10, .resolution = 0.1f, .iterations = 6});
    w.Step();
    // Rays every 10 degrees; those at -10, 0 and +10 hit the rock. Each side of it adds two bisection points.
    ASSERT_EQ(p.Points().size(), 10u + 4u);
    int cut = 0;
    for (const kv::Vec3& q : p.Points()) {
        const float d = q.Length();
        EXPECT_LE(d, 10 + 1e-3f);
        if (d < 9.99f) ++cut;
    }
    EXPECT_GE(cut, 3 + 2) << "the three hits and the edge points on the rock";
    // The edge points lie close to the rock's silhouette, between the last ray that missed and the first hit.
    const kv::Vec3 edge = p.Points()[4];
    const float edgeAngle = std::atan2(edge.x, edge.z) * kv::Mathf::Rad2Deg;
    EXPECT_GT(edgeAngle, -20);
    EXPECT_LT(edgeAngle, -10);
    EXPECT_EQ(MeshOf(p).TriangleCount(), 13);
}

TEST_F(ViewCone, AnEdgePointThatNeverMovedFromTheOriginIsLeftOut) {
    AddRock({0, 0, 8}, 1.5f);
    FieldOfViewPresenter& p = Add({.angle = 90, .radius = 10, .resolution = 0.1f, .iterations = 0});
    w.Step();
    EXPECT_EQ(p.Points().size(), 10u) << "no bisection step: both edge points stay at zero and are dropped";
}

TEST_F(ViewCone, AConeThatCannotBeDrawnDrawsNothingAndWarnsOnce) {
    struct Case {
        const char* what;
        Cone cone;
    };
    const Case cases[] = {
        {"no opening", {.angle = 0}},
        {"negative opening", {.angle = -30}},
        {"no reach", {.radius = 0}},
        {"fewer than one ray", {.angle = 5, .resolution = 0.05f}},
        {"no resolution", {.resolution = 0}},
        {"not a number", {.angle = std::nanf("")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.log.Clear();
        FieldOfViewPresenter& p = Add(c.cone);
        w.Step();
        p.DrawFOV();
        EXPECT_EQ(p.RayCount(), 0);
        EXPECT_TRUE(p.Points().empty());
        EXPECT_EQ(MeshOf(p).Vertices().size(), 0u);
        EXPECT_EQ(w.log.Count(kv::LogLevel::Warning), 1u) << "warned once";
        EXPECT_TRUE(w.log.Contains(kv::LogLevel::Warning, {"Cone", "view cone"}));
        w.runtime.DestroyNow(p.Owner());
    }
}

TEST_F(ViewCone, ASailingConeRedrawsAtMostOncePerPhysicsStepAndNotWhileStill) {
    AddRock({0, 0, 8}, 1.5f);
    FieldOfViewPresenter& still = Add({.redraw = true}, {30, 0, 0});
    FieldOfViewPresenter& sailing = Add({.redraw = true}, {-30, 0, 0});
    FieldOfViewPresenter& fixed = Add({.redraw = false}, {-60, 0, 0});
    w.Step();
    const int first = sailing.FansDrawn();
    EXPECT_EQ(first, 1);
    // 30 frames of 1/60 s hold 25 physics steps of 0.02 s; the ship moves a unit every frame.
    for (int f = 0; f < 30; ++f) {
        sailing.Place().Translate({1, 0, 0});
        fixed.Place().Translate({1, 0, 0});
        w.Step();
    }
    EXPECT_EQ(still.FansDrawn(), 1);
    EXPECT_EQ(fixed.FansDrawn(), 1) << "the authored default keeps the outline found at start";
    EXPECT_GE(sailing.FansDrawn(), first + 20);
    EXPECT_LE(sailing.FansDrawn(), first + 25) << "never more than one fan per physics step";
    bool cut = false;
    for (const kv::Vec3& q : sailing.Points()) cut = cut || (q - sailing.Place().Position()).Length() < 9.9f;
    EXPECT_TRUE(cut) << "the redrawn fan is cut by the rock it has sailed up to";
}

// In open water a sailing, turning cone keeps the mesh it has (the same arc seen from the ship), while its
// outline still follows the ship; near a rock it is cast and drawn again, and back in open water the mesh
// drawn there serves again.
TEST_F(ViewCone, InOpenWaterASailingConeKeepsItsMeshAndItsOutlineFollows) {
    AddRock({0, 0, 8}, 1.5f);
    FieldOfViewPresenter& sailing = Add({.angle = 40, .resolution = 1, .redraw = true}, {-40, 0, 0});
    w.Step();
    const kv::Mesh& mesh = MeshOf(sailing);
    const uint64_t drawn = mesh.Version();
    const std::vector<kv::Vec3> arc = mesh.Vertices();
    for (int f = 0; f < 10; ++f) {
        sailing.Place().Translate({0, 0, -1});
        sailing.Place().SetRotation(kv::Quat::Euler(0, 5.0f * static_cast<float>(f + 1), 0));
        w.Step();
    }
    EXPECT_GE(sailing.FansDrawn(), 8);
    EXPECT_EQ(mesh.Version(), drawn) << "the open fan's mesh is kept";
    // The outline is the one a fan cast here and now has: the arc about the ship's heading.
    const kv::Vec3 me = sailing.Place().Position();
    const float h = sailing.Place().EulerAngles().y;
    ASSERT_EQ(sailing.Points().size(), 41u);
    for (size_t i = 0; i < 41; ++i) {
        const float g = (h - 20 + static_cast<float>(i)) * kv::Mathf::Deg2Rad;
        const kv::Vec3 want = me + kv::Vec3{std::sin(g), 0, std::cos(g)} * 10;
        EXPECT_TRUE(sailing.Points()[i] == want) << "ray " << i;
    }
    // And the mesh kept looks as the one such a fan draws.
    FieldOfViewPresenter& fresh = Add({.angle = 40, .resolution = 1}, me, h);
    w.Step();
    ASSERT_EQ(MeshOf(fresh).Vertices().size(), arc.size());
    for (size_t k = 0; k < arc.size(); ++k) EXPECT_LT((MeshOf(fresh).Vertices()[k] - arc[k]).Length(), 1e-4f) << k;

    // Up to the rock: cut, so cast and drawn; away from it again, the open-water mesh drawn anew.
    sailing.Place().SetPosition({0, 0, -1});
    sailing.Place().SetRotation(kv::Quat::Identity());
    w.Step(2);  // a physics step or two
    EXPECT_GT(mesh.Version(), drawn);
    bool cut = false;
    for (const kv::Vec3& q : sailing.Points()) cut = cut || q.z < 7.0f;
    EXPECT_TRUE(cut) << "the fan is cut by the rock ahead";
    sailing.Place().SetPosition({0, 0, -40});
    w.Step(2);
    const uint64_t open = mesh.Version();
    sailing.Place().SetPosition({5, 0, -40});
    w.Step(2);
    EXPECT_EQ(mesh.Version(), open) << "open water again: the mesh drawn there serves";
    EXPECT_EQ(mesh.Vertices().size(), arc.size());
}

// Headless, nothing sees a cone: none is cast, sailing or not, until something draws the frames.
TEST_F(ViewCone, NothingIsCastWhileNothingDrawsTheFrames) {
    w.runtime.GetService<kv::RenderSystem>().SetRenderer(nullptr);
    FieldOfViewPresenter& sailing = Add({.redraw = true});
    FieldOfViewPresenter& fixed = Add({.redraw = false}, {-60, 0, 0});
    for (int f = 0; f < 10; ++f) {
        sailing.Place().Translate({1, 0, 0});
        w.Step();
    }
    EXPECT_EQ(sailing.FansDrawn(), 0);
    EXPECT_EQ(fixed.FansDrawn(), 0);
    EXPECT_TRUE(sailing.Points().empty());

    w.runtime.GetService<kv::RenderSystem>().SetRenderer(&drawing);
    w.Step();
    EXPECT_EQ(sailing.FansDrawn(), 1) << "drawn at the first physics step that is seen";
    EXPECT_EQ(fixed.FansDrawn(), 1) << "a cone that never redraws gets its one fan then too";
    const kv::Vec3 leftEdge = sailing.Place().Position() + kv::Vec3{-std::sqrt(50.0f), 0, std::sqrt(50.0f)};
    EXPECT_TRUE(sailing.Points().front() == leftEdge) << "cast from where the ship is now";

    // Headless again, the cones sit out the physics steps; drawn again, the sailing one casts where it is.
    w.runtime.GetService<kv::RenderSystem>().SetRenderer(nullptr);
    for (int f = 0; f < 5; ++f) {
        sailing.Place().Translate({1, 0, 0});
        w.Step();
    }
    EXPECT_EQ(sailing.FansDrawn(), 1);
    EXPECT_EQ(w.runtime.GetService<GameCore::SeenOnly>().Sleeping(), 2u);
    w.runtime.GetService<kv::RenderSystem>().SetRenderer(&drawing);
    w.Step();
    EXPECT_EQ(sailing.FansDrawn(), 2) << "moved while unseen: cast at the first step drawn again";
    EXPECT_EQ(fixed.FansDrawn(), 1) << "nothing to redraw";
    EXPECT_EQ(w.runtime.GetService<GameCore::SeenOnly>().Sleeping(), 0u);
}

TEST_F(ViewCone, TheControllerGivesTheConeTheShipsAngleAndRange) {
    auto data = combat_test::MakeCombatData({.range = 14});
    SetField(*data, "angle", 50.0f);
    kv::SceneObject& o = w.Create("Cone");
    o.SetActive(false);
    auto& p = o.AddComponent<FieldOfViewPresenter>();
    SetField(p, "meshResolution", 1.0f);
    auto& c = o.AddComponent<GameCore::FX::FieldOfViewController>();
    SetField(c, "combatData", kv::Ref<ShipCombatData>(data.get()));
    o.SetActive(true);
    w.Step();
    EXPECT_FLOAT_EQ(p.viewAngle, 50);
    EXPECT_FLOAT_EQ(p.viewRadius, 14);
    EXPECT_EQ(p.Points().size(), 51u);
    c.Kill();
    EXPECT_FALSE(o.ActiveSelf());
}

}  // namespace
