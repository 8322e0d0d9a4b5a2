// The camera's projection: known points land on known pixels (bottom-left origin), rays through pixels
// come back to them, the main camera is the first enabled one, and the matrices agree with placements.

#include <gtest/gtest.h>

#include <sstream>

#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/mat4.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

class CameraTest : public ::testing::Test {
protected:
    CameraTest() {
        w.runtime.GetService<InputSystem>().SetScreenSize({200, 100});
        cam = &w.Create("Camera").AddComponent<Camera>();
        cam->fieldOfView = 90;  // tan(45) = 1 keeps the expected pixels round numbers
    }
    TestWorld w;
    Camera* cam = nullptr;
};

void ExpectNear(Vec3 a, Vec3 e, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, e.x, tol) << what;
    EXPECT_NEAR(a.y, e.y, tol) << what;
    EXPECT_NEAR(a.z, e.z, tol) << what;
}

TEST_F(CameraTest, WorldToScreenOfKnownPoints) {
    struct Case {
        Vec3 eye, euler, world, screen;
    };
    // Screen 200 x 100 (aspect 2); a point at depth d and x = 2d sits on the right edge.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {100, 50, 10}},
        {{0, 0, 0}, {0, 0, 0}, {20, 0, 10}, {200, 50, 10}},
        {{0, 0, 0}, {0, 0, 0}, {0, 10, 10}, {100, 100, 10}},
        {{0, 0, 0}, {0, 0, 0}, {-10, -5, 10}, {50, 25, 10}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, -5}, {100, 50, -5}},
        // Turned right by 90 degrees: forward is +x and right is -z.
        {{5, 2, 0}, {0, 90, 0}, {15, 2, 0}, {100, 50, 10}},
        {{5, 2, 0}, {0, 90, 0}, {15, 2, -10}, {150, 50, 10}},
        // Looking straight down from 10 up: +z is up the screen, +x to the right.
        {{0, 10, 0}, {90, 0, 0}, {0, 0, 5}, {100, 75, 10}},
        {{0, 10, 0}, {90, 0, 0}, {10, 0, 0}, {150, 50, 10}},
    };
    for (const Case& c : cases) {
        cam->Place().SetPosition(c.eye);
        cam->Place().SetEulerAngles(c.euler);
        std::ostringstream what;
        what << "eye " << c.eye << " euler " << c.euler << " point " << c.world;
        ExpectNear(cam->WorldToScreen(c.world), c.screen, 1e-3f, what.str());
    }
}

TEST_F(CameraTest, RaysAndScreenPointsRoundTrip) {
    cam->Place().SetPosition({3, 12, -9});
    cam->Place().LookAt({0, 0, 4});
    const Ray centre = cam->ScreenPointToRay({100, 50});
    ExpectNear(centre.direction, cam->Place().Forward(), 1e-5f, "the centre ray looks forward");
    for (Vec2 s : {Vec2{0, 0}, Vec2{200, 100}, Vec2{37, 81}, Vec2{150, 12}}) {
        const Ray r = cam->ScreenPointToRay(s);
        EXPECT_NEAR(r.direction.Length(), 1, 1e-5f);
        const Vec3 back = cam->WorldToScreen(r.GetPoint(25));
        EXPECT_NEAR(back.x, s.x, 1e-2f) << s;
        EXPECT_NEAR(back.y, s.y, 1e-2f) << s;
        const Vec3 onScreen{s.x, s.y, 17};
        ExpectNear(cam->WorldToScreen(cam->ScreenToWorld(onScreen)), onScreen, 1e-2f, "screen to world and back");
    }
}

TEST_F(CameraTest, MainIsTheFirstEnabledCamera) {
    EXPECT_EQ(Camera::Main(), cam);
    Camera& second = w.Create("Second").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), cam);
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &second);
    second.Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST(Mat4Test, MatricesAgreeWithPlacementsAndInvert) {
    const Quat q = Quat::Euler(20, 130, -35);
    const Vec3 t{1, -2, 3}, s{2, 0.5f, 1.5f};
    for (Vec3 v : {Vec3{1, 0, 0}, Vec3{0.3f, -2, 5}}) {
        const Vec3 a = Mat4::Rotation(q).TransformDirection(v), b = q * v;
        EXPECT_NEAR(a.x, b.x, 1e-5f);
        EXPECT_NEAR(a.y, b.y, 1e-5f);
        EXPECT_NEAR(a.z, b.z, 1e-5f);
    }
    const Mat4 m = Mat4::TRS(t, q, s);
    const Mat4 id = m * m.Inverse();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(id.At(r, c), r == c ? 1 : 0, 1e-5f);
    }
    // The view of an eye maps the eye to the origin and its forward to +z.
    const Mat4 view = Mat4::View(t, q);
    const Vec3 eye = view.TransformPoint(t);
    const Vec3 ahead = view.TransformPoint(t + q * Vec3::Forward() * 4);
    EXPECT_NEAR(eye.SqrLength(), 0, 1e-8f);
    EXPECT_NEAR(ahead.z, 4, 1e-4f);
    EXPECT_NEAR(ahead.x, 0, 1e-4f);
    // Depth: the near plane at -1 and the far plane at +1 in normalised device coordinates.
    const Mat4 p = Mat4::Perspective(60, 1.5f, 0.5f, 100);
    const Vec4 nearClip = p * Vec4{0, 0, 0.5f, 1}, farClip = p * Vec4{0, 0, 100, 1};
    EXPECT_NEAR(nearClip.z / nearClip.w, -1, 1e-5f);
    EXPECT_NEAR(farClip.z / farClip.w, 1, 1e-4f);
}

}  // namespace
}  // namespace kv::test
