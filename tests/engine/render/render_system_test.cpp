// The render service: what it gathers from the scenes for the renderer, and when in the frame it draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <cstdint>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/dynamic_mesh.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/routines/routine.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

// Fills a world with a camera and a few objects, then checks what RenderSystem gathers into a
// RenderFrame and when it hands that frame to the renderer. Tests of content call BuildFrame
// themselves and read the lists. The test of timing steps the world instead: the late update, this
// renderer and the end-of-frame routine append to one shared journal, so the order of its entries
// is the order within the frame.
class RecordingRenderer : public Renderer {
public:
    void Draw(const RenderFrame& frame) override {
        ++draws;
        opaque = frame.opaque.size();
        if (journal) journal->push_back("render");
    }
    int draws = 0;
    size_t opaque = 0;
    std::vector<std::string>* journal = nullptr;
};

// Writes one entry per started routine. The journal pointer must be set before the routine
// resumes, since it is used without a check.
class EndOfFrame : public Component {
    KV_COMPONENT(EndOfFrame)
public:
    std::vector<std::string>* j = nullptr;
    Routine Wait() {
        co_await WaitEndOfFrame{};
        j->push_back("end of frame");
    }
};

class RenderSystemTest : public ::testing::Test {
protected:
    RenderSystemTest() {
        SceneObject& cam = w.Create("Camera");
        cam.Place().SetPosition({0, 10, -10});
        cam.AddComponent<Camera>();
        render.SetRenderer(&recorder);
    }
    MeshRenderer& Put(const std::string& mesh, Vec3 at, Rgba color = Rgba::White()) {
        auto& r = w.Create(mesh).AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.color = color;
        r.Place().SetPosition(at);
        return r;
    }
    TestWorld w;
    RenderSystem& render = w.runtime.GetService<RenderSystem>();
    RecordingRenderer recorder;
};

// What is drawn is what has joined: enabled components on active objects, in creation order, whatever
// the hierarchy; they leave when disabled, deactivated or destroyed and join again when enabled.
TEST_F(RenderSystemTest, ComponentsJoinWhileEnabledInCreationOrder) {
    // Only owner names are read and no frame is built, so "A", "B" and "C" need not be real
    // models.
    auto names = [this] {
        std::vector<std::string> out;
        for (MeshRenderer* r : render.MeshRenderers()) out.push_back(r->Owner().Name());
        return out;
    };
    using Names = std::vector<std::string>;
    MeshRenderer& a = Put("A", {});
    SceneObject& parent = w.Create("Parent");
    parent.SetActive(false);
    // B is created under an inactive parent and so does not join yet. When the parent wakes, B
    // takes the place its creation gives it, between A and C, instead of going to the end.
    auto& b = w.Create("B", &parent.Place()).AddComponent<MeshRenderer>();
    MeshRenderer& c = Put("C", {});
    EXPECT_EQ(names(), (Names{"A", "C"}));
    parent.SetActive(true);
    EXPECT_EQ(names(), (Names{"A", "B", "C"})) << "B was made before C";
    a.SetEnabled(false);
    c.Owner().SetActive(false);
    EXPECT_EQ(names(), (Names{"B"}));
    a.SetEnabled(true);
    // DestroyNow takes effect at once, so the list is right without a step. C is still inactive,
    // which leaves A alone.
    DestroyNow(b.Owner());
    EXPECT_EQ(names(), (Names{"A"}));

    // This is the fixture's camera. The main camera is the earliest created one still active, so
    // the role passes to the second when this one is deactivated, and to nobody once both are
    // gone.
    Camera* first = Camera::Main();
    ASSERT_NE(first, nullptr);
    Camera& second = w.Create("Second camera").AddComponent<Camera>();
    EXPECT_EQ(render.Cameras(), (std::vector<Camera*>{first, &second}));
    first->Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(), &second);
    DestroyNow(second.Owner());
    EXPECT_EQ(Camera::Main(), nullptr);
    EXPECT_TRUE(render.Cameras().empty());
}

TEST_F(RenderSystemTest, GathersVisibleMeshesSolidFirstAndSeeThroughBackToFront) {
    Put("sphere", {0, 0, 0});
    MeshRenderer& hidden = Put("plane", {1, 0, 0});
    hidden.Owner().SetActive(false);
    MeshRenderer& off = Put("plane", {2, 0, 0});
    off.SetEnabled(false);
    Put("no_such_mesh", {3, 0, 0});
    Put("cube", {0, 0, 5}, {1, 0, 0, 0.5f});   // far
    Put("cube", {0, 0, -5}, {0, 1, 0, 0.5f});  // near the camera
    Put("cube", {0, 0, 9}, {0, 0, 1, 0});      // invisible
    RenderFrame f;
    render.BuildFrame(f);
    ASSERT_TRUE(f.hasCamera);
    ASSERT_EQ(f.opaque.size(), 1u);
    EXPECT_EQ(f.opaque[0].mesh->Name(), "sphere");
    ASSERT_EQ(f.transparent.size(), 2u);
    EXPECT_EQ(f.transparent[0].color, (Rgba{1, 0, 0, 0.5f})) << "the farther one is drawn first";
    EXPECT_EQ(f.transparent[1].color, (Rgba{0, 1, 0, 0.5f}));
    // The model matrix is the object's placement.
    const Vec3 p = f.transparent[0].model.TransformPoint({0, 0, 0});
    EXPECT_EQ(p, (Vec3{0, 0, 5}));
}

// The draw list keeps last frame's order as a start; whatever moved, appeared, left or turned see-through,
// each frame's lists must be what a stable sort of the creation-ordered renderers by distance gives.
TEST_F(RenderSystemTest, MeshListsAreInDistanceOrderWithTiesInCreationOrderFrameAfterFrame) {
    // Positions on a coarse grid, so that many meshes lie at the same distance.
    uint32_t seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    auto gridPoint = [&] { return Vec3{static_cast<float>(next(5) - 2), 0, static_cast<float>(next(5) - 2)}; };
    std::vector<MeshRenderer*> all;
    auto put = [&] {
        MeshRenderer& r = Put("cube", gridPoint());
        r.secondColor = {static_cast<float>(all.size()), 0, 0, 1};  // the renderer's name in the frame
        all.push_back(&r);
    };
    for (int i = 0; i < 40; ++i) put();
    auto expected = [&](bool seeThrough) {
        std::vector<MeshRenderer*> list;
        for (MeshRenderer* r : render.MeshRenderers()) {
            if (r->color.a > 0 && (r->color.a < 0.999f) == seeThrough) list.push_back(r);
        }
        const Vec3 eye = Camera::Main()->Place().Position();
        auto depth = [&](const MeshRenderer* r) { return Vec3::Distance(r->Place().Position(), eye); };
        std::stable_sort(list.begin(), list.end(), [&](const MeshRenderer* a, const MeshRenderer* b) {
            return seeThrough ? depth(a) > depth(b) : depth(a) < depth(b);
        });
        std::vector<float> names;
        for (const MeshRenderer* r : list) names.push_back(r->secondColor.r);
        return names;
    };
    auto drawn = [](const std::vector<MeshDraw>& draws) {
        std::vector<float> names;
        for (const MeshDraw& d : draws) names.push_back(d.secondColor.r);
        return names;
    };
    enum Change { Still, Nudge, Shuffle, SeeThrough, Leave, Arrive, CameraCut };
    for (Change change : {Still, Nudge, Nudge, Shuffle, SeeThrough, Nudge, Leave, Arrive, Still, CameraCut, Nudge}) {
        switch (change) {
            case Still: break;
            case Nudge:  // a few meshes step to a neighbouring grid point
                for (int i = 0; i < 5; ++i) {
                    MeshRenderer& r = *all[static_cast<size_t>(next(static_cast<int>(all.size())))];
                    r.Place().SetPosition(r.Place().Position() + Vec3{static_cast<float>(next(3) - 1), 0, 0});
                }
                break;
            case Shuffle:
                for (MeshRenderer* r : all) r->Place().SetPosition(gridPoint());
                break;
            case SeeThrough:
                for (int i = 0; i < 10; ++i) all[static_cast<size_t>(next(static_cast<int>(all.size())))]->color.a = 0.5f;
                all[3]->color.a = 1;
                break;
            case Leave:
                all[1]->SetEnabled(false);
                all[7]->Owner().SetActive(false);
                DestroyNow(all[11]->Owner());
                all.erase(all.begin() + 11);
                break;
            case Arrive:
                all[1]->SetEnabled(true);
                for (int i = 0; i < 6; ++i) put();
                break;
            case CameraCut: Camera::Main()->Place().SetPosition({30, 10, 25}); break;
        }
        RenderFrame f;
        render.BuildFrame(f);
        EXPECT_EQ(drawn(f.opaque), expected(false)) << "after change " << change;
        EXPECT_EQ(drawn(f.transparent), expected(true)) << "after change " << change;
    }
}

TEST_F(RenderSystemTest, ADynamicMeshReplacesTheNamedOneAndChangesAreSeen) {
    MeshRenderer& r = Put("sphere", {0, 0, 0});
    DynamicMesh& d = r.Owner().AddComponent<DynamicMesh>();
    RenderFrame f;
    render.BuildFrame(f);
    EXPECT_EQ(f.opaque[0].mesh->Name(), "sphere") << "an empty dynamic mesh leaves the named one";
    Mesh& cone = d.GetMesh();
    cone.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}});
    cone.SetTriangles({0, 1, 2});
    render.BuildFrame(f);
    ASSERT_EQ(f.opaque.size(), 1u);
    EXPECT_EQ(f.opaque[0].mesh.get(), &cone);
    const uint64_t v = cone.Version();
    cone.SetVertices({{0, 0, 0}, {0, 0, 2}, {2, 0, 2}});
    EXPECT_GT(cone.Version(), v) << "the renderer would keep drawing the old outline";
}

// The renderer remembers which DynamicMesh its object has; what it draws must follow them as they are
// added, destroyed, or made on an object that was switched off.
TEST_F(RenderSystemTest, TheMeshDrawnFollowsTheObjectsDynamicMeshesAsTheyComeAndGo) {
    MeshRenderer& r = Put("sphere", {0, 0, 0});
    auto drawnMesh = [&]() -> const Mesh* {
        RenderFrame f;
        render.BuildFrame(f);
        return f.opaque.empty() ? nullptr : f.opaque[0].mesh.get();
    };
    auto filled = [](DynamicMesh& d) -> Mesh& {
        Mesh& m = d.GetMesh();
        m.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}});
        m.SetTriangles({0, 1, 2});
        return m;
    };
    EXPECT_EQ(drawnMesh()->Name(), "sphere");
    DynamicMesh& first = r.Owner().AddComponent<DynamicMesh>();
    Mesh& firstMesh = filled(first);
    EXPECT_EQ(drawnMesh(), &firstMesh) << "added after the renderer was drawn";
    DynamicMesh& second = r.Owner().AddComponent<DynamicMesh>();
    filled(second);
    EXPECT_EQ(drawnMesh(), &firstMesh) << "the first one on the object counts";
    DestroyNow(first);
    EXPECT_EQ(drawnMesh(), second.SharedMesh().get()) << "the first destroyed";
    DestroyNow(second);
    EXPECT_EQ(drawnMesh()->Name(), "sphere") << "none left";
    // Made while the object is off, destroyed before it was ever created, made again and switched on.
    r.Owner().SetActive(false);
    DynamicMesh& never = r.Owner().AddComponent<DynamicMesh>();
    filled(never);
    EXPECT_EQ(r.CurrentMesh().get(), never.SharedMesh().get());
    DestroyNow(never);
    EXPECT_EQ(r.CurrentMesh()->Name(), "sphere") << "one destroyed uncreated is not drawn";
    DynamicMesh& later = r.Owner().AddComponent<DynamicMesh>();
    Mesh& laterMesh = filled(later);
    r.Owner().SetActive(true);
    EXPECT_EQ(drawnMesh(), &laterMesh);
}

// A mesh keeps the placement it was drawn at until its object's placement tells it of a change; whatever
// moves it (itself, a parent, a new parent, while it was switched off or not drawn, once or more between two
// frames), each frame draws it where it is.
TEST_F(RenderSystemTest, AMeshIsDrawnWhereItsObjectIsNowWhateverMovedIt) {
    SceneObject& parent = w.Create("Parent");
    SceneObject& other = w.Create("Other");
    other.Place().SetPosition({4, 0, 1});
    MeshRenderer& r = Put("cube", {1, 0, 2});
    r.Owner().Place().SetParent(&parent.Place());
    Placement& p = r.Place();
    const std::vector<std::function<void()>> changes = {
        [] {},
        [] {},
        [&] { p.SetLocalPosition({2, 0, 3}); },
        [&] { parent.Place().SetPosition({0, 1, 5}); },
        [&] { parent.Place().SetRotation(Quat::Euler(0, 30, 0)); },
        [&] { parent.Place().SetLocalScale({2, 1, 2}); },
        [&] { p.SetLocalRotation(Quat::Euler(10, 0, 0)); },
        [&] { p.SetParent(&other.Place()); },
        [&] { other.Place().SetPosition({-3, 0, 2}); },
        [&] {
            r.SetEnabled(false);
            other.Place().SetPosition({6, 0, -2});
            r.SetEnabled(true);
        },
        [&] {
            r.Owner().SetActive(false);
            p.SetLocalPosition({0, 2, 0});
            r.Owner().SetActive(true);
        },
        [&] { p.SetPosition(p.Position()); },  // the same place again
        [&] {  // moved, read, moved again before the frame
            p.SetLocalPosition({1, 1, 1});
            (void)p.Position();
            p.SetLocalPosition({1, 2, 1});
        },
        [&] {  // moved in frames that did not draw it, then moved once more
            r.SetColor({1, 1, 1, 0});
            for (float z : {3.0f, 4.0f}) {
                p.SetLocalPosition({0, 0, z});
                RenderFrame unseen;
                render.BuildFrame(unseen);
            }
            r.SetColor({1, 1, 1, 1});
            other.Place().Translate({0, 0, 0.5f});
        },
        [&] { other.Place().Translate({0.5f, 0, 0}); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        RenderFrame f;
        render.BuildFrame(f);
        ASSERT_EQ(f.opaque.size(), 1u);
        const Mat4 model = Mat4::TRS(p.Position(), p.Rotation(), p.LossyScale());
        EXPECT_EQ(std::memcmp(&f.opaque[0].model, &model, sizeof model), 0) << "after change " << i;
        EXPECT_EQ(f.opaque[0].depth, Vec3::Distance(p.Position(), Camera::Main()->Place().Position())) << "after change " << i;
    }
}

TEST_F(RenderSystemTest, TheSunAndParticlesComeWithTheFrame) {
    RenderFrame f;
    render.BuildFrame(f);
    EXPECT_EQ(f.sunDirection, Light::DefaultDirection());
    SceneObject& sun = w.Create("Sun");
    // The light shines along the object's forward axis, and the frame carries that direction at
    // unit length: (0, -1, 1) becomes about (0, -0.71, 0.71).
    sun.Place().SetRotation(Quat::LookRotation({0, -1, 1}));
    sun.AddComponent<Light>();
    SceneObject& fx = w.Create("Fx");
    // The burst happens on enabling, so the count and blending are set while the object is
    // inactive. No step is needed before the seven particles can be gathered.
    fx.SetActive(false);
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.burstCount = 7;
    ps.additive = true;
    fx.SetActive(true);
    render.BuildFrame(f);
    EXPECT_EQ(f.sunDirection, (Vec3{0, -1, 1}).Normalized());
    EXPECT_EQ(f.additiveParticles.size(), 7u);
    EXPECT_TRUE(f.particles.empty());
}

TEST_F(RenderSystemTest, DrawsAfterTheLateUpdatesAndBeforeEndOfFrameRoutines) {
    std::vector<std::string> journal;
    recorder.journal = &journal;
    Put("sphere", {0, 0, 0});
    auto& rec = w.Create("Rec").AddComponent<Recorder>();
    rec.onLateUpdate = [&](Recorder&) { journal.push_back("late"); };
    auto& eof = w.Create("Eof").AddComponent<EndOfFrame>();
    eof.j = &journal;
    w.Step();
    eof.StartRoutine(eof.Wait());
    w.Step();
    const std::vector<std::string> secondFrame(journal.begin() + 2, journal.end());
    EXPECT_EQ(secondFrame, (std::vector<std::string>{"late", "render", "end of frame"}));
    EXPECT_EQ(recorder.opaque, 1u);
    // With the null renderer nothing is gathered any more.
    render.SetRenderer(nullptr);
    Put("boat", {0, 0, 0});
    w.Step();
    EXPECT_EQ(render.LastFrame().opaque.size(), 1u);
    EXPECT_EQ(recorder.draws, 2);
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

struct Listed {
    uint64_t sequence = 0;
    uint32_t slot = 0;  // the member's note of its place
    uint64_t CreationSequence() const { return sequence; }
};

// Pools switch the same members on and off thousands of times between two reads of the list: whatever the
// holes, a member is found where it left, and the list reads as the plain creation-ordered set of members.
TEST(CreationOrderListTest, AfterManySwitchesOnAndOffTheListIsItsMembersInCreationOrder) {
    for (const int mode : {0, 1, 2}) {
        const bool readOften = mode == 1;
        const bool staleNotes = mode == 2;  // a note that no longer holds must lead to the same place
        std::vector<Listed> all(400);
        for (size_t i = 0; i < all.size(); ++i) all[i].sequence = 10 + 3 * i;
        CreationOrderList<Listed> list;
        std::vector<bool> in(all.size(), false);
        uint64_t state = 12345;
        auto next = [&state] { return (state = state * 6364136223846793005ull + 1442695040888963407ull) >> 33; };
        auto check = [&](size_t step) {
            std::vector<Listed*> want;
            for (size_t i = 0; i < all.size(); ++i) {
                if (in[i]) want.push_back(&all[i]);
            }
            std::vector<Listed*> slots;
            for (Listed* s : list.Slots()) {
                if (s) slots.push_back(s);
            }
            ASSERT_EQ(slots, want) << "step " << step << ", mode " << mode;
            if (readOften) {
                ASSERT_EQ(list.Items(), want) << "step " << step;
            }
        };
        for (size_t step = 0; step < 20000; ++step) {
            // First joins out of creation order (inserted in place), then mostly the switches of a pool.
            const size_t i = next() % all.size();
            if (staleNotes && next() % 3 == 0) all[i].slot = static_cast<uint32_t>(next() % 500);
            if (in[i]) list.Leave(all[i], all[i].slot);
            else list.Join(all[i], all[i].slot);
            in[i] = !in[i];
            if (step % 97 == 0 || step < 500) check(step);
        }
        // Everyone leaves (the holes outnumber the members and are swept), then comes back.
        for (size_t i = 0; i < all.size(); ++i) {
            if (in[i]) list.Leave(all[i], all[i].slot), in[i] = false;
        }
        check(1);
        EXPECT_TRUE(list.Items().empty());
        for (size_t i = all.size(); i-- > 0;) list.Join(all[i], all[i].slot), in[i] = true;
        check(2);
    }
}

}  // namespace
}  // namespace kv::test
