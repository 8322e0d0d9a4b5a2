// The OpenGL renderer's pictures, read back off-screen (under Xvfb in CI): the sea fills the view, a
// ship drawn where the camera projects it, the interface on top at its rect, health bars and particles
// where they belong, dynamic meshes redrawn when they change, screenshots that read back the same, and
// the game's feedback from its shipped data: the experience bar, a damage number and a view cone.
// Without a display the tests skip.

#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <memory>

#include "engine/assets/asset_database.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/dynamic_mesh.h"
#include "engine/render/font_atlas.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/platform/render_driver.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "engine/engine_types.h"
#include "engine/physics/layers.h"
#include "engine/physics/sphere_collider.h"
#include "tests/game/combat/combat_fixture.h"
#include "game/combat/view_cone/field_of_view_presenter.h"
#include "game/ai/enemy_health.h"
#include "game/feedback/enemy_indicator_controller.h"
#include "game/game_flow/pause_menu.h"
#include "game/game_session.h"
#include "game/player/player_movement.h"
#include "game/save_system/base64_encryptor.h"
#include "game/libraries/events/game_event_shot_arg.h"
#include "game/libraries/meshes/game_meshes.h"
#include "game/progression/player_experience_user.h"
#include "game/register_types.h"
#include "tests/support/temp_assets.h"
#include "tests/support/test_world.h"
#include "tests/support/whole_game.h"

namespace kv::test {
namespace {

constexpr int kWidth = 270, kHeight = 480;

struct Pixel {
    int r, g, b;
};

class Picture {
public:
    Picture(std::vector<uint8_t> rgba, int w, int h) : rgba_(std::move(rgba)), w_(w), h_(h) {}
    /// x, y from the bottom-left corner, as screen positions are.
    Pixel At(int x, int y) const {
        const size_t i = (static_cast<size_t>(h_ - 1 - y) * w_ + x) * 4;
        return {rgba_[i], rgba_[i + 1], rgba_[i + 2]};
    }
    template <class F>
    int Count(F&& pred, int x0 = 0, int y0 = 0, int x1 = kWidth, int y1 = kHeight) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(h_, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) n += pred(At(x, y)) ? 1 : 0;
        }
        return n;
    }

private:
    std::vector<uint8_t> rgba_;
    int w_, h_;
};

bool IsSea(Pixel p) { return p.b > p.r + 40 && p.g > p.r + 25; }
bool IsRed(Pixel p) { return p.r > 110 && p.g < 70 && p.b < 70; }
bool IsGreen(Pixel p) { return p.r < 12 && p.g > 243 && p.b < 12; }
bool IsMagenta(Pixel p) { return p.r > 200 && p.g < 60 && p.b > 200; }
bool IsYellow(Pixel p) { return p.r > 200 && p.g > 200 && p.b < 90; }
bool IsWhite(Pixel p) { return p.r > 235 && p.g > 235 && p.b > 235; }

class RenderPictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        GameCore::RegisterGameMeshes();  // the ships and props drawn here are the game's
        try {
            RenderDriverOptions o;
            o.width = kWidth;
            o.height = kHeight;
            o.offscreen = true;
            driver = new RenderDriver(o);
        } catch (const std::exception& e) {
            skipReason = e.what();
        }
    }
    static void TearDownTestSuite() {
        delete driver;
        driver = nullptr;
    }
    void SetUp() override {
        if (!driver) GTEST_SKIP() << "no display for OpenGL: " << skipReason;
        driver->Attach(w.runtime);
    }
    void TearDown() override {
        if (driver) driver->Detach(w.runtime);
    }

    Picture Shoot(int frames = 1) {
        w.Step(frames);
        return Picture(driver->ReadPixels(), kWidth, kHeight);
    }
    MeshRenderer& Put(const std::string& mesh, Vec3 at, float heading = 0) {
        SceneObject& o = w.Create(mesh);
        o.Place().SetPosition(at);
        o.Place().SetEulerAngles({0, heading, 0});
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = mesh;
        return r;
    }
    /// The sea, a ship with pure red sails at the origin and the camera looking at it.
    Camera& Sea() {
        SceneObject& cam = w.Create("Camera");
        cam.Place().SetPosition({0, 12, -10});
        cam.Place().LookAt({0, 0, 0});
        Camera& c = cam.AddComponent<Camera>();
        Put("water", {});
        Put("ship", {}, 90).secondColor = {1, 0, 0, 1};
        return c;
    }
    UiImage& Panel(SceneObject& canvas, Vec2 position, Vec2 size, Rgba color) {
        SceneObject& o = w.Create("Panel", &canvas.Place());
        auto& r = o.AddComponent<UiRect>();
        r.position = position;
        r.size = size;
        auto& i = o.AddComponent<UiImage>();
        i.color = color;
        return i;
    }

    static inline RenderDriver* driver = nullptr;
    static inline std::string skipReason;
    TestWorld w;
};

TEST_F(RenderPictureTest, SeaShipAndInterfaceWhereTheyBelong) {
    Camera& cam = Sea();
    SceneObject& canvas = w.Create("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<UiRect>();
    // The screen is 480 high, half the reference: 1 interface unit is half a pixel. This panel covers
    // part of the ship and must hide it.
    const Vec3 ship = cam.WorldToScreen({0, 1.6f, 0});
    Panel(canvas, {0, (ship.y - kHeight / 2.0f) * 2}, {60, 40}, {0, 1, 0, 1});
    Panel(canvas, {-80, 380}, {100, 60}, {0.05f, 0.1f, 0.4f, 1});
    SceneObject& label = w.Create("Label", &canvas.Place());
    auto& lr = label.AddComponent<UiRect>();
    lr.position = {-80, 380};
    lr.size = {100, 60};
    auto& text = label.AddComponent<UiText>();
    text.text = "OK";
    text.bold = true;
    text.fontSize = 44;

    const Picture pic = Shoot();
    const int all = kWidth * kHeight;
    EXPECT_GT(pic.Count(IsSea), all * 6 / 10) << "the sea should fill most of the view";

    const int cx = static_cast<int>(ship.x), cy = static_cast<int>(ship.y);
    const int near = pic.Count(IsRed, cx - 55, cy - 60, cx + 55, cy + 60);
    EXPECT_GT(near, 40) << "the ship's red sails at its projected place (" << cx << ", " << cy << ")";
    EXPECT_LT(pic.Count(IsRed) - near, 4) << "red far from the ship";

    // The green panel, 30 x 20 pixels centred at (135, ship.y), is on top of the ship.
    const int px0 = 135 - 15 + 1, px1 = 135 + 15 - 1, py0 = cy - 10 + 1, py1 = cy + 10 - 1;
    EXPECT_EQ(pic.Count(IsGreen, px0, py0, px1, py1), (px1 - px0) * (py1 - py0));
    EXPECT_LT(pic.Count(IsGreen, 0, 0, kWidth, py0 - 2) + pic.Count(IsGreen, 0, py1 + 2, kWidth, kHeight), 1);

    // White glyphs on the dark panel at (95, 430), 50 x 30 pixels.
    EXPECT_GT(pic.Count(IsWhite, 70, 415, 120, 445), 20) << "the label's text";
    EXPECT_EQ(pic.Count(IsWhite, 0, 0, kWidth, 400), 0) << "white where no text is";
}

TEST_F(RenderPictureTest, HealthBarsAndParticlesAtTheirWorldPositions) {
    Camera& cam = Sea();
    SceneObject& bar = w.Create("Bar");
    bar.Place().SetPosition({0, 4.5f, 0});
    bar.Place().SetLocalScale({0.01f, 0.01f, 0.01f});
    bar.AddComponent<Canvas>().mode = CanvasMode::WorldSpace;
    bar.AddComponent<UiRect>().size = {100, 20};
    SceneObject& fill = w.Create("Fill", &bar.Place());
    auto& fr = fill.AddComponent<UiRect>();
    fr.anchorMin = {0, 0};
    fr.anchorMax = {1, 1};
    fr.size = {0, 0};
    fill.AddComponent<UiImage>().color = {1, 0, 1, 1};

    SceneObject& fx = w.Create("Fx");
    fx.Place().SetPosition({5, 1, 2});
    fx.SetActive(false);
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.burstCount = 40;
    ps.startSpeed = 0;
    ps.shapeRadius = 0.1f;
    ps.lifetime = 100;
    ps.startSize = 0.4f;
    ps.startColor = ps.endColor = {1, 1, 0, 1};
    fx.SetActive(true);

    const Picture pic = Shoot();
    const Vec3 b = cam.WorldToScreen({0, 4.5f, 0});
    const int bx = static_cast<int>(b.x), by = static_cast<int>(b.y);
    EXPECT_GT(pic.Count(IsMagenta, bx - 25, by - 8, bx + 25, by + 8), 150) << "the bar over the ship";
    EXPECT_EQ(pic.Count(IsMagenta) - pic.Count(IsMagenta, bx - 30, by - 12, bx + 30, by + 12), 0);
    const Vec3 f = cam.WorldToScreen({5, 1, 2});
    const int fxs = static_cast<int>(f.x), fys = static_cast<int>(f.y);
    EXPECT_GT(pic.Count(IsYellow, fxs - 20, fys - 20, fxs + 20, fys + 20), 30) << "the particles";
    EXPECT_EQ(pic.Count(IsYellow) - pic.Count(IsYellow, fxs - 30, fys - 30, fxs + 30, fys + 30), 0);
}

TEST_F(RenderPictureTest, DynamicMeshesAreRedrawnWhenTheyChange) {
    Camera& cam = Sea();
    SceneObject& o = w.Create("Cone");
    o.Place().SetPosition({0, 0.6f, 0});
    auto& r = o.AddComponent<MeshRenderer>();
    r.unlit = true;
    r.doubleSided = true;
    r.color = {1, 1, 1, 1};
    Mesh& m = o.AddComponent<DynamicMesh>().GetMesh();
    auto square = [&](float x) {
        m.Clear();
        m.SetVertices({{x - 0.8f, 0, -0.8f}, {x - 0.8f, 0, 0.8f}, {x + 0.8f, 0, 0.8f}, {x + 0.8f, 0, -0.8f}});
        m.SetTriangles({0, 1, 2, 0, 2, 3});
    };
    square(-3);
    const Vec3 left = cam.WorldToScreen({-3, 0.6f, 0}), right = cam.WorldToScreen({3, 0.6f, 0});
    auto whiteNear = [&](const Picture& p, Vec3 s) {
        return p.Count(IsWhite, static_cast<int>(s.x) - 6, static_cast<int>(s.y) - 6, static_cast<int>(s.x) + 6,
                       static_cast<int>(s.y) + 6);
    };
    Picture first = Shoot();
    EXPECT_GT(whiteNear(first, left), 100);
    EXPECT_EQ(whiteNear(first, right), 0);
    square(3);
    Picture second = Shoot();
    EXPECT_EQ(whiteNear(second, left), 0) << "the old outline is still drawn";
    EXPECT_GT(whiteNear(second, right), 100);
}

TEST_F(RenderPictureTest, ScreenshotsReadBackAsDrawn) {
    Sea();
    Shoot();
    TempFolder folder;
    const std::string file = (folder.Path() / "shot.png").string();
    ASSERT_TRUE(driver->SaveScreenshot(file));
    int width = 0, height = 0, channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    const std::vector<uint8_t> frame = driver->ReadPixels();
    // Row 0 of the file is the top of the picture.
    for (int i : {0, kWidth * 3 + 7, kWidth * kHeight - 1}) {
        EXPECT_EQ(data[i * 3], frame[i * 4]) << i;
        EXPECT_EQ(data[i * 3 + 2], frame[i * 4 + 2]) << i;
    }
    stbi_image_free(data);
}

TEST_F(RenderPictureTest, SpritesDrawUprightInTheirTint) {
    // A 2 x 2 sprite: red over blue. The tint halves the red.
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "sprites");
    const uint8_t px[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    ASSERT_TRUE(stbi_write_png((folder.Path() / "sprites/flag.png").string().c_str(), 2, 2, 4, px, 8));
    AssetDatabase assets(folder.Path());
    assets.MakeCurrent();
    SpriteLibrary::ClearForTests();
    SceneObject& canvas = w.Create("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<UiRect>();
    UiImage& image = Panel(canvas, {0, 0}, {80, 80}, {0.5f, 1, 1, 1});
    image.sprite = "sprites/flag.png";
    const Picture pic = Shoot();
    const Pixel top = pic.At(135, 255), bottom = pic.At(135, 225);
    EXPECT_NEAR(top.r, 128, 3);
    EXPECT_LT(top.b, 5);
    EXPECT_NEAR(bottom.b, 255, 3);
    EXPECT_LT(bottom.r, 5);
    SpriteLibrary::ClearForTests();
}

TEST_F(RenderPictureTest, TheBenchSeaDrawsEverythingWithoutErrors) {
    // The scene the demo and the render benchmark draw, as they load it: a fleet in combat round the player.
    driver->Detach(w.runtime);
    {
        kv::test::WholeGame game({.buildList = "bench/build_list.json", .seed = std::nullopt});
        GameCore::GameSession& session = game.Session();
        driver->Attach(session.Runtime());
        session.Start();
        InputSystem& input = session.Input();
        input.FeedPointerDown({kWidth * 0.5f, kHeight * 0.5f});  // the start menu waits for a touch
        session.Frame(1.0 / 60.0);
        input.FeedPointerUp({kWidth * 0.5f, kHeight * 0.5f});
        RenderStats most{};
        for (int i = 0; i < 240; ++i) {
            session.Frame(1.0 / 60.0);
            const RenderStats s = driver->Renderer().Stats();
            most.meshes = std::max(most.meshes, s.meshes);
            most.particles = std::max(most.particles, s.particles);
            most.uiQuads = std::max(most.uiQuads, s.uiQuads);
        }
        const Picture pic(driver->ReadPixels(), kWidth, kHeight);
        driver->Detach(session.Runtime());
        EXPECT_EQ(w.log.Count(LogLevel::Error), 0u);
        EXPECT_EQ(w.log.Count(LogLevel::Warning), 0u) << "a stale navigation bake or a missing part of the scene";
        EXPECT_GT(most.meshes, 40);     // ships, cannons, islands, balls
        EXPECT_GT(most.particles, 0);   // the fight's explosions and splashes
        EXPECT_GT(most.uiQuads, 40);    // bars, labels, markers, the interface
        EXPECT_GT(pic.Count(IsSea), kWidth * kHeight / 4);
    }
    driver->Attach(w.runtime);
}

bool IsGold(Pixel p) { return p.r > 200 && p.g > 150 && p.g < 215 && p.b < 120; }
bool IsMarkerRed(Pixel p) { return p.r > 180 && p.g < 90 && p.b > 62 && p.b < 90; }
bool IsBadgeNavy(Pixel p) { return p.r < 30 && p.g > 30 && p.g < 55 && p.b > 58 && p.b < 85; }
bool IsResumeGreen(Pixel p) { return p.r < 80 && p.g > 130 && p.b < 120; }
bool IsRestartRed(Pixel p) { return p.r > 170 && p.g > 70 && p.g < 105 && p.b < 75; }
bool IsSettingsBlue(Pixel p) { return p.r < 50 && p.g > 80 && p.g < 105 && p.b > 125 && p.b < 150; }

TEST_F(RenderPictureTest, MergedMarkersAndThePausePanel) {
    // The game itself at its first level after the tutorials: its fleet moved out beyond the right edge.
    driver->Detach(w.runtime);
    {
        kv::test::WholeGame game({.seed = std::nullopt});
        kv::PersistentData::WriteWholeFileAtomically(game.DataFolder() / "data.qnl", QuenlowGames::Cryptology::Base64Encryptor::Encrypt(
                               R"({"playerLevel":1,"playerExp":0,"coins":0,"playerSpeed":5.0,"playerDamage":10.0,)"
                               R"("playerFireRate":1.0,"playerCritChance":10.0,"playerHealth":100,"uiLevelIndex":3,"currentLevelIndex":2})"));
        GameCore::GameSession& session = game.Session();
        driver->Attach(session.Runtime());
        session.Start();
        InputSystem& input = session.Input();
        for (int i = 0; i < 60 && session.Runtime().FindFirst<GameCore::PauseMenu>() == nullptr; ++i) session.Frame(1.0 / 60.0);
        input.FeedPointerDown({kWidth * 0.5f, kHeight * 0.5f});
        input.FeedPointerUp({kWidth * 0.5f, kHeight * 0.5f});
        session.Frame(1.0 / 60.0);
        auto* ship = session.Runtime().FindFirst<GameCore::Movement::PlayerMovement>();
        ASSERT_NE(ship, nullptr);
        const Vec3 me = ship->Place().Position();
        std::vector<EnemyHealth*> enemies = session.Runtime().FindAll<EnemyHealth>();
        ASSERT_FALSE(enemies.empty());
        ASSERT_GE(enemies.size(), 2u);
        // Game time held, so that nothing sails them back before the picture.
        Time::SetTimeScale(0);
        for (size_t k = 0; k < enemies.size(); ++k) {
            enemies[k]->Owner().Place().SetPosition(me + Vec3{120, 0, 0.5f * static_cast<float>(k)});
        }
        for (int i = 0; i < 5; ++i) session.Frame(1.0 / 60.0);
        auto* markers = session.Runtime().FindFirst<EnemyIndicatorController>();
        ASSERT_NE(markers, nullptr);
        int shown = 0, largest = 0;
        for (size_t i = 0; i < markers->TrackedCount(); ++i) {
            shown += markers->MarkerCount(i) > 0 ? 1 : 0;
            largest = std::max(largest, markers->MarkerCount(i));
        }
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(largest, static_cast<int>(enemies.size()));
        const Picture play(driver->ReadPixels(), kWidth, kHeight);
        // One marker 50 pixels in from the right edge: a red disc 23 across at this half size.
        const int markerRed = play.Count(IsMarkerRed, kWidth - 75, 40, kWidth, kHeight - 120);
        EXPECT_GT(markerRed, 150) << "a marker at the right edge";
        EXPECT_LT(markerRed, 23 * 23) << "one marker, not several side by side";
        EXPECT_GT(play.Count(IsBadgeNavy, kWidth - 75, 40, kWidth, kHeight - 120), 20) << "its count's badge";
        EXPECT_LT(play.Count(IsMarkerRed, 0, 0, kWidth - 75, kHeight), 120) << "no marker elsewhere (a buoy has red stripes)";

        auto* pause = session.Runtime().FindFirst<GameCore::PauseMenu>();
        ASSERT_NE(pause, nullptr);
        pause->Pause();
        session.Frame(1.0 / 60.0);
        const Picture paused(driver->ReadPixels(), kWidth, kHeight);
        // The panel's buttons at their rects (540 x 960 units drawn at half size): Resume green at y +50,
        // Restart level red-brown at -80, Settings blue at -210, each 320 x 96; the title gold above.
        auto at = [](int unitsY) { return kHeight / 2 + unitsY / 2; };
        EXPECT_GT(paused.Count(IsResumeGreen, 60, at(50) - 20, 210, at(50) + 20), 60 * 30) << "Resume";
        EXPECT_GT(paused.Count(IsRestartRed, 60, at(-80) - 20, 210, at(-80) + 20), 60 * 30) << "Restart level";
        EXPECT_GT(paused.Count(IsSettingsBlue, 60, at(-210) - 20, 210, at(-210) + 20), 60 * 30) << "Settings";
        EXPECT_GT(paused.Count(IsGold, 60, at(300) - 25, 210, at(300) + 25), 150) << "the title";
        EXPECT_LT(paused.Count(IsMarkerRed), 40) << "the panel covers the play";
        driver->Detach(session.Runtime());
        EXPECT_EQ(w.log.Count(LogLevel::Error), 0u);
    }
    Time::SetTimeScale(1);
    driver->Attach(w.runtime);
}

// --- the game's feedback, drawn from the shipped templates ------------------------------------------


class FeedbackPictureTest : public RenderPictureTest {
protected:
    FeedbackPictureTest() : db(GameCore::GameSession::DefaultAssetsFolder()) {
        RegisterEngineTypes();
        GameCore::RegisterGameTypes();
        GameCore::RegisterGameLayers(GameCore::GameSession::DefaultAssetsFolder());
        db.MakeCurrent();
    }
    AssetDatabase db;
};

TEST_F(FeedbackPictureTest, TheExperienceBarFillsFromTheLeftToTheShareGained) {
    Sea();
    SceneObject& player = w.runtime.Spawn(*db.LoadTemplate("templates/PlayerShip.template.json").root);
    SceneObject& canvas = w.Create("Interface");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<UiRect>();
    const SceneObject* hud = db.LoadTemplate("templates/LevelInterface.template.json").root->FindChild("Hud");
    ASSERT_NE(hud, nullptr);
    w.runtime.Spawn(*hud, &canvas.Place(), true);
    w.Step();
    auto* user = player.GetComponent<PlayerExperienceUser>();
    ASSERT_NE(user, nullptr);
    const int need = user->GetLevelRequirement()->ExperienceRequired().at(static_cast<size_t>(user->Level()));
    user->Gain(need / 2);
    const Picture pic = Shoot(60);  // the icon's flight, then the bar's fill
    // The bar: 380 x 26 units, 104 below the top, 22 right of centre; 1 unit is half a pixel here.
    const int y = kHeight - 52, x0 = 135 + 11 - 95 + 20, x1 = 135 + 11 + 95 - 20, mid = 135 + 11;
    EXPECT_GT(pic.Count(IsGold, x0, y - 2, mid - 8, y + 2), (mid - 8 - x0) * 4 * 8 / 10) << "filled on the left";
    EXPECT_LT(pic.Count(IsGold, mid + 8, y - 2, x1, y + 2), 4) << "empty on the right";
    EXPECT_EQ(w.log.Count(LogLevel::Error), 0u);
}

TEST_F(FeedbackPictureTest, ADamageNumberAppearsAboveTheHit) {
    Camera& cam = Sea();
    w.runtime.Spawn(*db.LoadTemplate("templates/feedback/Feedback.template.json").root);
    w.Step();
    const Vec3 hit{-4, 0, 2};
    db.Load<GameEventShotArg>("data/combat/CannonBallHit.asset.json").Raise(OnShotEventArg(hit, 8, false));
    const Picture pic = Shoot(8);  // faded in, not yet rising
    const Vec3 at = cam.WorldToScreen(hit + Vec3{0, 2.4f, 0});
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    EXPECT_GT(pic.Count(IsWhite, x - 30, y - 12, x + 30, y + 12), 40) << "the number's glyphs at (" << x << ", " << y << ")";
    EXPECT_LT(pic.Count(IsWhite) - pic.Count(IsWhite, x - 40, y - 20, x + 40, y + 20), 5) << "white elsewhere";
}

TEST_F(FeedbackPictureTest, AViewConeLiesOnTheWaterAndStopsAtARock) {
    Camera& cam = Sea();
    SceneObject& rock = w.Create("Rock");
    rock.SetLayer(Layers::NameToLayer("Obstacle"));
    rock.Place().SetPosition({3, 0, -3});  // in front of the ship, seen from the camera
    rock.AddComponent<SphereCollider>().SetRadius(0.6f);
    SceneObject& o = w.Create("Cone");
    o.SetActive(false);
    o.Place().SetPosition({-1, 0.05f, -3});
    o.Place().SetEulerAngles({0, 90, 0});  // facing +x, toward the rock
    auto& mesh = o.AddComponent<DynamicMesh>();
    auto& r = o.AddComponent<MeshRenderer>();
    r.unlit = true;
    r.doubleSided = true;
    r.color = {1, 0, 1, 1};
    auto& cone = o.AddComponent<GameCore::FieldOfViewPresenter>();
    cone.viewAngle = 40;
    cone.viewRadius = 7;
    combat_test::SetField(cone, "viewMeshFilter", Ref<DynamicMesh>(&mesh));
    combat_test::SetField(cone, "meshResolution", 1.0f);
    combat_test::SetField(cone, "idleColor", Rgba{1, 0, 1, 1});
    combat_test::SetField(cone, "obstacleMask", LayerBits::Of(Layers::NameToLayer("Obstacle")));
    o.SetActive(true);
    w.Step();
    const Picture pic = Shoot();
    auto magentaNear = [&](Vec3 world) {
        const Vec3 s = cam.WorldToScreen(world);
        return pic.Count(IsMagenta, static_cast<int>(s.x) - 3, static_cast<int>(s.y) - 3, static_cast<int>(s.x) + 3,
                         static_cast<int>(s.y) + 3);
    };
    EXPECT_GT(magentaNear({1, 0.05f, -2.7f}), 20) << "the cone in front of its ship";
    EXPECT_GT(magentaNear({3.5f, 0.05f, -2}), 20) << "beside the rock the rays reach their full length";
    EXPECT_EQ(magentaNear({5, 0.05f, -3}), 0) << "behind the rock the cone is cut short";
}

}  // namespace
}  // namespace kv::test
