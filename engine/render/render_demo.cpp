/*
 * Fills a scene with ships, scenery, effects and an interface for exercising the renderer. Build()
 * hangs everything under one inactive root through the small Builder helpers, each of which adds a
 * component and returns it or its object for further settings, and switches the root on as its
 * last step. From then on two components keep the picture moving: DemoSailing steers and rocks the
 * boats, and DemoThumb feeds pointer input to the interface's joystick.
 */
#include "engine/render/render_demo.h"

#include <cmath>

#include "engine/input/input_system.h"
#include "engine/ui/joystick.h"
#include "engine/render/camera.h"
#include "engine/render/dynamic_mesh.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"

namespace kv {

namespace {

/// Sails on a slow circle and rocks on the swell.
class DemoSailing : public Component {
    KV_COMPONENT(DemoSailing)
public:
    float speed = 1.2f;
    // At the default 1.2 units per second, 6 degrees per second closes a circle in 60 seconds: 72
    // units round, a radius of about 11.5.
    float turnRate = 6;  // degrees per second
    // Offsets the sines below, in radians, so that boats do not rock in step.
    float phase = 0;
    // Holds heading and travel when false; the rocking goes on either way.
    bool move = true;

    // The bobbing is measured from the height the object has at its start, so a later change of
    // height from outside is overwritten by the next update.
    void OnStart() override { baseY_ = Place().Position().y; }
    void OnUpdate() override {
        t_ += Time::DeltaTime();
        // Only the heading is carried over from the last frame; pitch and roll are replaced below.
        Vec3 e = Place().EulerAngles();
        if (move) {
            e.y += turnRate * Time::DeltaTime();
            // Forward still has the last frame's pitch and heading. The bit of height that the
            // pitch adds does no harm, since y is set afresh below.
            Place().Translate(Place().Forward() * (speed * Time::DeltaTime()));
        }
        Vec3 p = Place().Position();
        // Set from the base height rather than added to the current one, so the bobbing stays
        // within 0.06 units of baseY_ and cannot drift.
        p.y = baseY_ + 0.06f * std::sin(t_ * 1.6f + phase);
        Place().SetPosition(p);
        // Pitch swings by 1.5 degrees and roll by 3, at rates different from each other and from
        // the bobbing, so the motion does not visibly repeat in a short loop.
        Place().SetEulerAngles({1.5f * std::sin(t_ * 1.1f + phase), e.y, 3.0f * std::sin(t_ * 1.3f + phase * 2)});
    }

private:
    float t_ = 0;
    float baseY_ = 0;
};

/// Drags the on-screen stick round in a circle, as a thumb steering would.
class DemoThumb : public Component {
    KV_COMPONENT(DemoThumb)
public:
    bool move = true;
    void OnUpdate() override {
        InputSystem& in = Input::System();
        const Vec2 size = in.ScreenSize();
        // Sizes follow the screen height: at 540 x 960 the press lands at (270, 192) and the thumb
        // circles 57.6 away from it.
        const Vec2 centre{size.x * 0.5f, size.y * 0.2f};
        const float r = size.y * 0.06f;
        // The pointer goes down once, at the centre of the circle, and is never lifted, so the
        // updates after that are one long drag.
        if (!down_) {
            in.FeedPointerDown(centre);
            down_ = true;
        }
        // With move off the time stays at 0 and the angle at 0.9 radians, so the stick is still
        // pushed, but held in one direction. With it on, a turn takes 2 pi / 0.8, about 7.9
        // seconds.
        t_ += move ? Time::DeltaTime() : 0.0f;
        const float a = 0.9f + t_ * 0.8f;
        in.FeedPointerMove(centre + Vec2{std::cos(a), std::sin(a)} * r);
    }

private:
    bool down_ = false;
    float t_ = 0;
};

// Shorthand for making objects and setting up their components. It holds a reference and a pointer
// it does not own, so it must not outlive the runtime or the root.
struct Builder {
    Runtime& runtime;
    SceneObject* root;

    // Without a parent the object goes under the root, so whatever is made here stays inactive
    // until the root is switched on. Position and angles are local to the parent.
    SceneObject& Make(const std::string& name, Vec3 position, Vec3 euler = {}, SceneObject* parent = nullptr) {
        SceneObject& o = runtime.CreateObject(name, &(parent ? parent : root)->Place());
        o.Place().SetLocalPosition(position);
        o.Place().SetLocalEulerAngles(euler);
        return o;
    }
    MeshRenderer& Mesh(SceneObject& o, const std::string& mesh, Rgba color = Rgba::White(), Rgba second = Rgba::White()) {
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.color = color;
        r.secondColor = second;
        return r;
    }
    // The heading is a turn about the up axis in degrees. The scale also applies to children added
    // later, such as a health bar.
    SceneObject& Prop(const std::string& name, const std::string& mesh, Vec3 position, float heading = 0, float scale = 1) {
        SceneObject& o = Make(name, position, {0, heading, 0});
        o.Place().SetLocalScale({scale, scale, scale});
        Mesh(o, mesh);
        return o;
    }
    // Size is added to the span between the anchors. With both anchors at one point it is the
    // whole size; with anchors {0, 0} to {1, 1} a size of {-6, -6} leaves a border of 3 on each
    // side.
    UiRect& Rect(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 position, Vec2 pivot = {0.5f, 0.5f}) {
        auto& r = o.AddComponent<UiRect>();
        r.anchorMin = anchorMin;
        r.anchorMax = anchorMax;
        r.size = size;
        r.position = position;
        r.pivot = pivot;
        return r;
    }
    UiImage& Image(SceneObject& o, Rgba color, ImageShape shape = ImageShape::Rectangle, float fill = 1,
                   FillMethod method = FillMethod::Horizontal) {
        auto& i = o.AddComponent<UiImage>();
        i.color = color;
        i.shape = shape;
        i.fillAmount = fill;
        i.fillMethod = method;
        // The pictures are decoration only, so they are kept from taking the pointer that the
        // joystick needs.
        i.raycastTarget = false;
        return i;
    }
    UiText& Text(SceneObject& o, const std::string& text, float size, Rgba color, bool bold = true,
                 TextAlign align = TextAlign::Center) {
        auto& t = o.AddComponent<UiText>();
        t.text = text;
        t.fontSize = size;
        t.color = color;
        t.bold = bold;
        t.alignment = align;
        return t;
    }
    void HealthBar(SceneObject& ship, float height, float fill, Rgba color) {
        SceneObject& canvasObj = Make("HealthBar", {0, height, 0}, {}, &ship);
        // Canvas units are shrunk to world units: 130 x 18 at 0.012 is a bar about 1.56 wide and
        // 0.22 high, before the ship's own scale.
        canvasObj.Place().SetLocalScale({0.012f, 0.012f, 0.012f});
        canvasObj.AddComponent<Canvas>().mode = CanvasMode::WorldSpace;
        Rect(canvasObj, {0.5f, 0.5f}, {0.5f, 0.5f}, {130, 18}, {});
        SceneObject& back = Make("Back", {}, {}, &canvasObj);
        Rect(back, {0, 0}, {1, 1}, {0, 0}, {});
        Image(back, {0.08f, 0.1f, 0.12f, 0.75f}, ImageShape::RoundedRectangle);
        SceneObject& bar = Make("Fill", {}, {}, &canvasObj);
        // Inset by 3 on each side of the back, so the fill measures 124 x 12 and a dark rim shows
        // round it. It is made after the back as its later sibling.
        Rect(bar, {0, 0}, {1, 1}, {-6, -6}, {});
        Image(bar, color, ImageShape::RoundedRectangle, fill);
    }
    ParticleSystem& Particles(SceneObject& o) { return o.AddComponent<ParticleSystem>(); }
};

// The view cone of a ship: a fan on the water, as the game's cone presenter builds it.
void FillCone(Mesh& mesh, float angle, float radius, int rays) {
    // Vertex 0 is the tip, shared by all the triangles; the rim points follow it.
    std::vector<Vec3> v{{0, 0, 0}};
    // One more point than rays, as both edges of the fan are included; rays must be at least 1,
    // since it divides the angle. For 70 degrees and 14 rays the points run from -35 to 35 in
    // steps of 5, centred on +z.
    for (int i = 0; i <= rays; ++i) {
        const float a = (-angle / 2 + angle * i / rays) * Mathf::Deg2Rad;
        v.push_back({std::sin(a) * radius, 0, std::cos(a) * radius});
    }
    std::vector<int> t;
    // Joins the tip to each pair of neighbouring rim points: 16 vertices give 14 triangles. They
    // wind the same way as the water's, clockwise seen from above.
    for (int k = 0; k + 2 < static_cast<int>(v.size()); ++k) t.insert(t.end(), {0, k + 1, k + 2});
    mesh.Clear();
    mesh.SetVertices(std::move(v));
    mesh.SetTriangles(std::move(t));
    mesh.RecalculateNormals();
}

}  // namespace

void RenderDemo::Build(Runtime& runtime, const RenderDemoOptions& options) {
    // Creating an object needs a scene to put it in; a runtime that already has one keeps it.
    if (runtime.Scenes().empty()) runtime.CreateScene("RenderDemo");
    SceneObject& rootObj = runtime.CreateObject("RenderDemo");
    // Everything is built inside an inactive root, so each component wakes with its fields already set.
    rootObj.SetActive(false);
    Builder b{runtime, &rootObj};

    SceneObject& cam = b.Make("Main Camera", {0, 21, -14});
    cam.Place().LookAt({0, 0, 8});
    cam.AddComponent<Camera>();
    SceneObject& sun = b.Make("Sun", {});
    // The same direction the render system falls back on when there is no light.
    sun.Place().SetRotation(Quat::LookRotation(Light::DefaultDirection()));
    sun.AddComponent<Light>();
    b.Prop("Water", "water", {0, 0, 0});

    // The player's small boat, low in the picture.
    SceneObject& player = b.Prop("Player", "boat", {0, 0, 1.5f}, 8);
    b.HealthBar(player, 2.6f, 0.85f, {0.36f, 0.85f, 0.4f, 1});
    auto& playerSail = player.AddComponent<DemoSailing>();
    // The player rocks in place whatever options.animate says, so it stays where the camera frames
    // it.
    playerSail.move = false;

    struct EnemySpot {
        Vec3 p;
        float heading, health;
    };
    const EnemySpot spots[] = {{{-5, 0, 9}, 60, 0.8f},   {{5.5f, 0, 11}, -50, 0.45f}, {{-0.5f, 0, 16}, 185, 1.0f},
                               {{-7, 0, 21}, 100, 0.6f}, {{7, 0, 22}, -120, 0.3f},   {{2.5f, 0, 27}, 200, 0.9f},
                               {{-4, 0, 31}, 30, 0.7f},  {{8, 0, 34}, -80, 1.0f},    {{-9.5f, 0, 14}, 20, 0.55f}};
    // Asking for more ships than there are spots gives all nine; zero or less gives none.
    const int count = std::min<int>(options.enemyShips, static_cast<int>(std::size(spots)));
    for (int i = 0; i < count; ++i) {
        const EnemySpot& s = spots[i];
        SceneObject& ship = b.Prop("Enemy " + std::to_string(i + 1), "enemy_ship", s.p, s.heading);
        // This index is the fifth spot, so the sinking ship and its smoke appear only with five
        // ships or more.
        if (i == 4) {
            // Sinking: bow up, half under.
            ship.Place().SetLocalPosition(s.p + Vec3{0, -0.9f, 0});
            ship.Place().SetLocalEulerAngles({-24, s.heading, 6});
            // The smoke is a child of the ship, so its cone leans with the tilted hull.
            SceneObject& smoke = b.Make("Smoke", {0, 1.2f, 0}, {}, &ship);
            auto& ps = b.Particles(smoke);
            ps.loop = true;
            // No burst, only a steady stream: 14 per second living about 2.4 seconds keeps some 34
            // particles alive, well under the default limit of 200.
            ps.burstCount = 0;
            ps.rateOverTime = 14;
            ps.lifetime = 2.4f;
            ps.startSpeed = 1.2f;
            ps.startSize = 0.9f;
            // Each puff grows as it ages: a start size of 0.9 goes from about 0.54 to 1.98, while
            // the colours below fade it out.
            ps.sizeOverLife = Curve::Linear(0, 0.6f, 1, 2.2f);
            ps.startColor = {0.3f, 0.3f, 0.32f, 0.7f};
            ps.endColor = {0.55f, 0.55f, 0.58f, 0};
            ps.coneAngle = 15;
            ps.shapeRadius = 0.4f;
            // Leaves out the health bar and DemoSailing, whose update would overwrite the tilt set
            // above.
            continue;
        }
        auto& sail = ship.AddComponent<DemoSailing>();
        sail.phase = static_cast<float>(i);
        sail.move = options.animate;
        // Even ships turn one way and odd ones the other, each closing its circle in 72 seconds.
        sail.turnRate = (i % 2 == 0 ? 5.0f : -5.0f);
        b.HealthBar(ship, 4.3f, s.health, {0.9f, 0.25f, 0.2f, 1});
        if (i == 0) {
            // One cannon on each side, turned 90 degrees outwards: side -1 puts it at x -0.62 with
            // heading -90.
            for (float side : {-1.0f, 1.0f}) {
                SceneObject& gun = b.Make("Cannon", {side * 0.62f, 0.62f, 0.2f}, {0, side * 90, 0}, &ship);
                b.Mesh(gun, "cannon");
            }
        }
        if (i == 1) {
            // Lifted a little off the water so the two surfaces do not coincide, and turned a
            // quarter to the side, since the fan itself is built facing +z.
            SceneObject& cone = b.Make("ViewCone", {0, 0.28f, 1.2f}, {0, -90, 0}, &ship);
            // The mesh name stays empty because the shape comes from the DynamicMesh added below.
            // An alpha of 0.42 puts it among the transparent draws.
            auto& r = b.Mesh(cone, "", {1.0f, 0.22f, 0.12f, 0.42f});
            r.unlit = true;
            r.doubleSided = true;
            FillCone(cone.AddComponent<DynamicMesh>().GetMesh(), 70, 7, 14);
        }
    }

    b.Prop("Island", "island", {-13, 0, 40}, 20, 1.3f);
    b.Prop("Island", "island", {14, 0, 44}, 80, 1.0f);
    b.Prop("Island", "island", {11, 0, 4}, 140, 0.55f);
    b.Prop("Rock", "rock", {-8, 0, 3}, 0, 1.0f);
    b.Prop("Rock", "rock", {-9.2f, 0, 5}, 70, 0.6f);
    b.Prop("Rock", "rock", {6.5f, 0, -2}, 140, 0.8f);
    b.Prop("Buoy", "buoy", {3, 0, 4});
    b.Prop("Buoy", "buoy", {-3.2f, 0, 6});
    b.Prop("Crate", "crate", {1.8f, -0.1f, 6.5f}, 25, 0.8f);
    b.Prop("Ball", "cannon_ball", {-2.2f, 1.6f, 6.2f});
    b.Prop("Ball", "cannon_ball", {3.4f, 2.3f, 8.2f});

    // An explosion where a ball lands, a splash where one missed, and fire on the sinking ship.
    SceneObject& boom = b.Make("Explosion", {-1.2f, 0.4f, 4.2f});
    {
        auto& ps = b.Particles(boom);
        ps.loop = true;
        // Longer than a particle can live: 0.7 seconds plus the default 30% is 0.91, so each
        // explosion is gone before the next burst.
        ps.duration = 1.1f;
        ps.burstCount = 26;
        ps.lifetime = 0.7f;
        ps.startSpeed = 3.2f;
        ps.startSize = 0.75f;
        ps.sizeOverLife = Curve::Linear(0, 0.7f, 1, 1.6f);
        ps.startColor = {1.0f, 0.6f, 0.18f, 1};
        ps.endColor = {0.3f, 0.27f, 0.27f, 0};
        ps.coneAngle = 70;
        ps.drag = 2.5f;
    }
    SceneObject& splash = b.Make("Splash", {4.2f, 0.1f, 14});
    {
        // A drop thrown straight up at 4.5 against a gravity of 9 peaks after 0.5 seconds, about
        // 1.1 units up, and would be back at its start after 1 second; with a lifetime of 0.9 it
        // fades out just before.
        auto& ps = b.Particles(splash);
        ps.loop = true;
        ps.duration = 1.4f;
        ps.burstCount = 30;
        ps.lifetime = 0.9f;
        ps.startSpeed = 4.5f;
        ps.startSize = 0.35f;
        ps.startColor = {0.92f, 0.97f, 1.0f, 0.95f};
        ps.endColor = {0.8f, 0.92f, 1.0f, 0};
        ps.coneAngle = 18;
        ps.gravity = 9;
        ps.shapeRadius = 0.3f;
    }

    // The level's interface.
    SceneObject& canvasObj = b.Make("Interface", {});
    canvasObj.AddComponent<Canvas>().sortOrder = 10;
    canvasObj.AddComponent<UiRect>();
    SceneObject& label = b.Make("LevelLabel", {}, {}, &canvasObj);
    // Anchored to the middle of the top edge, so a negative y moves it down into the screen,
    // whatever the screen's size.
    b.Rect(label, {0.5f, 1}, {0.5f, 1}, {300, 56}, {0, -60});
    b.Text(label, "Level 3", 44, {1, 1, 1, 1});
    SceneObject& barBack = b.Make("XpBar", {}, {}, &canvasObj);
    b.Rect(barBack, {0.5f, 1}, {0.5f, 1}, {360, 26}, {10, -112});
    b.Image(barBack, {0.06f, 0.16f, 0.28f, 0.8f}, ImageShape::RoundedRectangle);
    SceneObject& barFill = b.Make("Fill", {}, {}, &barBack);
    b.Rect(barFill, {0, 0}, {1, 1}, {-6, -6}, {});
    b.Image(barFill, {0.98f, 0.78f, 0.25f, 1}, ImageShape::RoundedRectangle, 0.62f);
    SceneObject& levelBadge = b.Make("LevelBadge", {}, {}, &barBack);
    // Centred 8 units left of the bar's left edge; at 50 wide it reaches from -33 to 17 and so
    // overlaps the bar's end.
    b.Rect(levelBadge, {0, 0.5f}, {0, 0.5f}, {50, 50}, {-8, 0});
    b.Image(levelBadge, {0.2f, 0.55f, 0.9f, 1}, ImageShape::Circle);
    SceneObject& levelNumber = b.Make("Number", {}, {}, &levelBadge);
    b.Rect(levelNumber, {0, 0}, {1, 1}, {0, 0}, {});
    b.Text(levelNumber, "4", 30, {1, 1, 1, 1});
    SceneObject& coins = b.Make("Coins", {}, {}, &canvasObj);
    b.Rect(coins, {1, 1}, {1, 1}, {170, 50}, {-100, -40});
    b.Image(coins, {0.06f, 0.16f, 0.28f, 0.7f}, ImageShape::RoundedRectangle);
    SceneObject& coinIcon = b.Make("Icon", {}, {}, &coins);
    b.Rect(coinIcon, {0, 0.5f}, {0, 0.5f}, {36, 36}, {28, 0});
    b.Image(coinIcon, {1.0f, 0.8f, 0.2f, 1}, ImageShape::Circle);
    SceneObject& coinText = b.Make("Amount", {}, {}, &coins);
    // Keeps the number clear of the icon: in the 170 wide panel the text runs from 54 to 164,
    // while the icon ends at 46.
    b.Rect(coinText, {0, 0}, {1, 1}, {-60, 0}, {24, 0});
    b.Text(coinText, "1 250", 30, {1, 1, 1, 1}, true, TextAlign::Right);
    SceneObject& skill = b.Make("SkillButton", {}, {}, &canvasObj);
    b.Rect(skill, {1, 0}, {1, 0}, {120, 120}, {-90, 130});
    b.Image(skill, {0.06f, 0.16f, 0.28f, 0.75f}, ImageShape::Circle);
    SceneObject& cooldown = b.Make("Cooldown", {}, {}, &skill);
    b.Rect(cooldown, {0, 0}, {1, 1}, {-16, -16}, {});
    // Drawn as a ring sector, 70% of the way round, inset by 8 on each side of the button.
    b.Image(cooldown, {0.35f, 0.75f, 1.0f, 0.9f}, ImageShape::Circle, 0.7f, FillMethod::Radial);
    SceneObject& uses = b.Make("Uses", {}, {}, &skill);
    b.Rect(uses, {0, 0}, {1, 1}, {0, 0}, {});
    b.Text(uses, "3", 48, {1, 1, 1, 1});
    SceneObject& stick = b.Make("Joystick", {}, {}, &canvasObj);
    // Covers the full width and the lower 60% of the interface, since the size adds nothing to the
    // anchors' span.
    b.Rect(stick, {0, 0}, {1, 0.6f}, {0, 0}, {}, {0.5f, 0.5f});
    stick.AddComponent<Joystick>();
    b.Make("Thumb", {}, {}, &canvasObj).AddComponent<DemoThumb>().move = options.animate;

    // Must stay last: this wakes the components, and particle systems with playOnEnable start with
    // the settings given above.
    rootObj.SetActive(true);
}

}  // namespace kv
