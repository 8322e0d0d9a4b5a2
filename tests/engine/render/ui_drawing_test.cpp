// Drawing the interface, measured without OpenGL: fills crop or mask images, canvases stack by
// sortOrder and hierarchy, everything scales with the screen height, world-space canvases face the
// camera at their object, text is measured, aligned, wrapped and decoded from UTF-8, and the held
// joystick shows its ring and knob.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/input/input_system.h"
#include "engine/ui/joystick.h"
#include "engine/render/camera.h"
#include "engine/render/font_atlas.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/canvas.h"
#include "engine/render/ui_drawing.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_raycast.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

// The screen is 540 by 960, and 960 is the reference height, so one canvas unit is one pixel in
// the tests that leave the size alone. That is why the expected positions below can be read
// straight from sizes and offsets. A test that changes the screen height must scale its numbers
// with it.
class UiDrawingTest : public ::testing::Test {
protected:
    UiDrawingTest() { input.SetScreenSize({540, 960}); }

    /// A camera behind and over the origin, looking at it, for world-space canvases.
    SceneObject& MakeCamera() {
        SceneObject& cam = w.Create("Camera");
        cam.Place().SetPosition({0, 10, -10});
        cam.Place().LookAt({0, 0, 0});
        cam.AddComponent<Camera>();
        return cam;
    }

    // The canvas gets a UiRect of its own because the elements put under it are laid out inside
    // their parent's rect. Canvases that share a sortOrder, such as two made with the default 0,
    // are told apart only by their place in the hierarchy.
    SceneObject& MakeCanvas(int sortOrder = 0, CanvasMode mode = CanvasMode::ScreenSpace) {
        SceneObject& o = w.Create("Canvas");
        auto& c = o.AddComponent<Canvas>();
        c.sortOrder = sortOrder;
        c.mode = mode;
        o.AddComponent<UiRect>();
        return o;
    }
    // The anchors are left at their default, the parent's centre, so position is the offset from
    // there. An image of 40 by 40 at {50, 0} inside a button centred at (270, 480) covers 300..340
    // by 460..500.
    UiImage& MakeImage(SceneObject& parent, Vec2 size, Vec2 position, Rgba color = Rgba::White()) {
        SceneObject& o = w.Create("Image", &parent.Place());
        auto& r = o.AddComponent<UiRect>();
        r.size = size;
        r.position = position;
        auto& i = o.AddComponent<UiImage>();
        i.color = color;
        return i;
    }
    /// A stick over the whole canvas.
    Joystick& MakeStick(SceneObject& canvas) {
        SceneObject& o = w.Create("Stick", &canvas.Place());
        auto& r = o.AddComponent<UiRect>();
        // With the anchors on opposite corners, size is what is added to the parent's extent, so
        // zero makes the rect exactly as large as the canvas and a press anywhere on it can start
        // the stick.
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.size = {0, 0};
        return o.AddComponent<Joystick>();
    }
    // Builds a new list from the state of the world at this moment, so a test can change a field
    // and call it again without a frame step. Camera::Main() may be null here: screen-space
    // canvases draw without a camera, world-space ones do not.
    UiDrawList Draw() {
        UiDrawList list;
        UiDrawing::Build(list, w.runtime, Camera::Main());
        return list;
    }
    // Vertex 0 of a quad is its minimum corner and vertex 2 the opposite one. Both helpers drop z,
    // so they suit screen-space quads; the world-space tests compare the three coordinates
    // themselves.
    static Vec2 Min(const UiVertex* q) { return {q[0].position.x, q[0].position.y}; }
    static Vec2 Max(const UiVertex* q) { return {q[2].position.x, q[2].position.y}; }

    TestWorld w;
    InputSystem& input = w.runtime.GetService<InputSystem>();
};

TEST_F(UiDrawingTest, FillAmountCropsOrMasksTheImage) {
    struct Case {
        FillMethod method;
        float fill;
        bool drawn;
        Vec2 size;  // of the drawn quad
        UiMask mask;
    };
    // A straight fill shortens the quad along its axis: 0.5 of 200 is 100 wide, 0.25 of 40 is 10
    // high. A radial fill keeps the whole quad and passes the fraction on in the vertices. Amounts
    // above 1 count as full, and zero or less gives no quad at all instead of an empty one.
    const Case cases[] = {
        {FillMethod::Horizontal, 0.5f, true, {100, 40}, UiMask::None},
        {FillMethod::Vertical, 0.25f, true, {200, 10}, UiMask::None},
        {FillMethod::Radial, 0.3f, true, {200, 40}, UiMask::Radial},
        {FillMethod::Horizontal, 1.7f, true, {200, 40}, UiMask::None},
        {FillMethod::Horizontal, 0.0f, false, {}, UiMask::None},
        {FillMethod::Vertical, -0.2f, false, {}, UiMask::None},
    };
    SceneObject& canvas = MakeCanvas();
    UiImage& image = MakeImage(canvas, {200, 40}, {0, 0});
    // One image goes through every case, so a result held over from the case before would show up
    // as a wrong size or count.
    for (const Case& c : cases) {
        image.fillMethod = c.method;
        image.fillAmount = c.fill;
        const UiDrawList list = Draw();
        // This has to be an ASSERT: the lines after it read quad 0, which exists only if the count
        // is right.
        ASSERT_EQ(list.QuadCount(), c.drawn ? 1u : 0u) << c.fill;
        if (!c.drawn) continue;
        const UiVertex* q = list.Quad(0);
        // The rect is centred on the screen: 170..370 by 460..500; fills start at its left and bottom.
        EXPECT_EQ(Min(q), (Vec2{170, 460})) << c.fill;
        EXPECT_EQ(Max(q) - Min(q), c.size) << c.fill;
        EXPECT_EQ(q[0].size, (Vec2{200, 40})) << "shapes are drawn against the whole rect";
        EXPECT_EQ(static_cast<int>(q[0].mask), static_cast<int>(c.mask));
        if (c.mask == UiMask::Radial) {
            EXPECT_FLOAT_EQ(q[0].fill, c.fill);
        }
    }
}

TEST_F(UiDrawingTest, CanvasesStackBySortOrderThenHierarchyAndScaleWithTheScreenHeight) {
    // The canvas with the higher sortOrder is made first, so drawing in creation order would put
    // red at the bottom and fail. Within the lower canvas a parent comes before its child. Five
    // images are made but three quads are expected, since an inactive object and a fully
    // transparent colour add none.
    SceneObject& top = MakeCanvas(5);
    SceneObject& bottom = MakeCanvas(1);
    MakeImage(top, {10, 10}, {0, 0}, Rgba::Red());
    UiImage& parent = MakeImage(bottom, {10, 10}, {0, 0}, Rgba::Green());
    MakeImage(parent.Owner(), {10, 10}, {0, 0}, Rgba::Blue());
    UiImage& hidden = MakeImage(bottom, {10, 10}, {0, 0}, Rgba::Black());
    hidden.Owner().SetActive(false);
    MakeImage(bottom, {10, 10}, {0, 0}, Rgba::Clear());
    UiDrawList list = Draw();
    ASSERT_EQ(list.QuadCount(), 3u);
    EXPECT_EQ(list.Quad(0)->color, Rgba::Green());
    EXPECT_EQ(list.Quad(1)->color, Rgba::Blue());
    EXPECT_EQ(list.Quad(2)->color, Rgba::Red());
    // A taller window draws the same interface larger: 1920 pixels high is twice the reference.
    input.SetScreenSize({1080, 1920});
    // The centre is now (540, 960) and the scale 2, so the 10 by 10 image covers 20 by 20 pixels
    // from (530, 950).
    list = Draw();
    EXPECT_EQ(Max(list.Quad(0)) - Min(list.Quad(0)), (Vec2{20, 20}));
    EXPECT_EQ(Min(list.Quad(0)), (Vec2{530, 950}));
}

TEST_F(UiDrawingTest, AScaledElementShrinksAboutItsPivotWithEverythingInsideAndTouchesFollow) {
    SceneObject& canvas = MakeCanvas();
    UiImage& button = MakeImage(canvas, {200, 100}, {0, 0});  // 170..370 by 430..530
    UiImage& icon = MakeImage(button.Owner(), {40, 40}, {50, 0}, Rgba::Red());
    struct Case {
        float scale;
        Vec2 buttonMin, buttonMax, iconMin, iconMax;
    };
    // The pivot is the button's centre, (270, 480). At 0.5 the 200 by 100 button becomes 100 by 50
    // around it; the icon's offset halves too, from 50 to 25, so its centre moves from 320 to 295
    // and its width drops to 20, giving 285..305. At 0 both collapse onto the pivot.
    for (const Case& c : {Case{1, {170, 430}, {370, 530}, {300, 460}, {340, 500}},
                          Case{0.5f, {220, 455}, {320, 505}, {285, 470}, {305, 490}},
                          Case{0, {270, 480}, {270, 480}, {270, 480}, {270, 480}}}) {
        SCOPED_TRACE(c.scale);
        button.Owner().Place().SetLocalScale({c.scale, c.scale, 1});
        const ScreenRect b = button.Rect()->GetScreenRect(), i = icon.Rect()->GetScreenRect();
        EXPECT_EQ(b.min, c.buttonMin);
        EXPECT_EQ(b.max, c.buttonMax);
        EXPECT_EQ(i.min, c.iconMin);
        EXPECT_EQ(i.max, c.iconMax);
        UiDrawList list = Draw();
        ASSERT_EQ(list.QuadCount(), c.scale > 0 ? 2u : 0u) << "nothing drawn at scale 0";
        if (c.scale > 0) {
            EXPECT_EQ(Min(list.Quad(1)), c.iconMin);
        }
        // The point lies 5 pixels inside the lower left corner of the full-size button, so it is
        // hit at scale 1 and already outside at 0.5, where the button starts at (220, 455).
        EXPECT_EQ(UiRaycast::IsOverUi({175, 435}), c.scale == 1) << "touches miss the shrunk part";
    }
}

TEST_F(UiDrawingTest, ColourChannelsAboveOneShowAtFullIntensity) {
    SceneObject& canvas = MakeCanvas();
    // Each colour channel is limited separately: 255 becomes 1 and is not divided by 255, while
    // the alpha of 0.5 passes unchanged.
    MakeImage(canvas, {10, 10}, {0, 0}, Rgba{255, 255, 255, 0.5f});
    UiDrawList list = Draw();
    ASSERT_EQ(list.QuadCount(), 1u);
    EXPECT_EQ(list.Quad(0)->color, (Rgba{1, 1, 1, 0.5f}));
}

TEST_F(UiDrawingTest, WorldSpaceCanvasesFaceTheCameraAtTheirObject) {
    SceneObject& cam = MakeCamera();
    SceneObject& ship = w.Create("Ship");
    ship.Place().SetPosition({3, 0, 4});
    SceneObject& bar = w.Create("Bar", &ship.Place());
    bar.Place().SetLocalPosition({0, 2, 0});
    // The scale turns canvas units into world units: 100 by 20 becomes 1 by 0.2. The canvas takes
    // its position from the ship's (3, 0, 4) plus the local (0, 2, 0).
    bar.Place().SetLocalScale({0.01f, 0.01f, 0.01f});
    auto& c = bar.AddComponent<Canvas>();
    c.mode = CanvasMode::WorldSpace;
    bar.AddComponent<UiRect>().size = {100, 20};
    SceneObject& fill = w.Create("Fill", &bar.Place());
    auto& r = fill.AddComponent<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.size = {0, 0};
    fill.AddComponent<UiImage>().fillAmount = 0.5f;
    const UiDrawList list = Draw();
    ASSERT_EQ(list.QuadCount(), 1u);
    ASSERT_EQ(list.Batches().size(), 1u);
    EXPECT_EQ(list.Batches()[0].space, UiSpace::World);
    const UiVertex* q = list.Quad(0);
    // Half of a 1 x 0.2 bar centred at (3, 2, 4), along the camera's right and up.
    const Vec3 right = cam.Place().Right(), up = cam.Place().Up();
    EXPECT_EQ(q[0].position, (Vec3{3, 2, 4} - right * 0.5f - up * 0.1f));
    // Half a fill ends at the middle of the bar, so the upper corner has no part along the
    // camera's right, only the half height of 0.1 along its up.
    EXPECT_EQ(q[2].position, (Vec3{3, 2, 4} + up * 0.1f));
    // Without a camera there is nothing to face.
    cam.SetActive(false);
    EXPECT_EQ(Draw().QuadCount(), 0u);
}

// Each element of a world-space canvas lies where its parents' rects and scales put it, one rect inside
// the other (UiRect::LayoutIn down the chain), however deep, with objects without a rect and scaled
// objects between, and its text is sized by the scales above it.
TEST_F(UiDrawingTest, WorldSpaceElementsLieInTheirParentsRectsScaledByEveryObjectAbove) {
    SceneObject& cam = MakeCamera();
    SceneObject& bar = w.Create("Bar");
    bar.Place().SetPosition({3, 2, 4});
    bar.Place().SetLocalScale({0.02f, 0.03f, 0.02f});
    bar.AddComponent<Canvas>().mode = CanvasMode::WorldSpace;
    UiRect& own = bar.AddComponent<UiRect>();
    own.size = {170, 40};
    // An off-centre pivot shows whether the rect is hung from the object's position by its pivot.
    // With 170 by 40 and {0.3, 0.6} the canvas reaches from (-51, -24) to (119, 16) around that
    // point.
    own.pivot = {0.3f, 0.6f};
    // Bar > Frame (scaled) > Loose (no rect, scaled) > Inner (scaled) > Fill; the bar's own image too.
    SceneObject& frame = w.Create("Frame", &bar.Place());
    frame.Place().SetLocalScale({0.7f, 1.3f, 1});
    UiRect& frameRect = frame.AddComponent<UiRect>();
    frameRect.anchorMin = {0.1f, 0};
    frameRect.anchorMax = {0.9f, 1};
    frameRect.size = {-6, -4};
    frameRect.position = {3.3f, -1.7f};
    SceneObject& loose = w.Create("Loose", &frame.Place());
    loose.Place().SetLocalScale({1.1f, 0.9f, 1});
    SceneObject& inner = w.Create("Inner", &loose.Place());
    inner.Place().SetLocalScale({0.6f, 0.8f, 1});
    UiRect& innerRect = inner.AddComponent<UiRect>();
    innerRect.anchorMin = {0, 0.2f};
    innerRect.anchorMax = {0.5f, 0.9f};
    innerRect.pivot = {0, 1};
    innerRect.size = {12, 3};
    innerRect.position = {-2.5f, 4.25f};
    inner.AddComponent<UiImage>().shape = ImageShape::RoundedRectangle;
    SceneObject& fill = w.Create("Fill", &inner.Place());
    UiRect& fillRect = fill.AddComponent<UiRect>();
    fillRect.anchorMin = {0, 0};
    fillRect.anchorMax = {1, 1};
    fillRect.size = {-1, -1};
    fill.AddComponent<UiImage>().color = Rgba::Red();
    // Added last on purpose: the bar's own image must still come out as quad 0, because drawing
    // follows the hierarchy and not the order in which components were made.
    bar.AddComponent<UiImage>().color = Rgba::Blue();

    const ScreenRect canvasRect{-Vec2::Scale(own.size, own.pivot), own.size - Vec2::Scale(own.size, own.pivot)};
    const ScreenRect framePlaced = frameRect.LayoutIn(canvasRect, 1);
    // Loose has no rect, so Inner is laid out directly in Frame's placed rect. Passing anything
    // else as the parent here would no longer match what is drawn.
    const ScreenRect innerPlaced = innerRect.LayoutIn(framePlaced, 1);
    const ScreenRect fillPlaced = fillRect.LayoutIn(innerPlaced, 1);
    const Vec3 right = cam.Place().Right(), up = cam.Place().Up(), s = bar.Place().LossyScale();
    // Turns a point in canvas units, measured from the pivot, into the world: along the camera's
    // right and up, scaled by the canvas object's world scale. The rotation of the bar plays no
    // part, which is what keeps it facing the camera.
    auto corner = [&](Vec2 p) { return Vec3{3, 2, 4} + right * (p.x * s.x) + up * (p.y * s.y); };
    auto expectAt = [&](const UiVertex* q, const ScreenRect& r, const char* what) {
        const Vec3 lo = corner(r.min), hi = corner(r.max);
        // Exactly: the same sums in the same order as placing each rect inside its placed parent.
        EXPECT_EQ(q[0].position.x, lo.x) << what;
        EXPECT_EQ(q[0].position.y, lo.y) << what;
        EXPECT_EQ(q[0].position.z, lo.z) << what;
        EXPECT_EQ(q[2].position.x, hi.x) << what;
        EXPECT_EQ(q[2].position.y, hi.y) << what;
        EXPECT_EQ(q[2].position.z, hi.z) << what;
    };
    const UiDrawList list = Draw();
    ASSERT_EQ(list.QuadCount(), 3u);
    EXPECT_EQ(list.Quad(0)->color, Rgba::Blue()) << "the canvas's own image first";
    expectAt(list.Quad(0), canvasRect, "bar");
    expectAt(list.Quad(1), innerPlaced, "inner");
    expectAt(list.Quad(2), fillPlaced, "fill");
    // The rounded corners shrink with the scales above the inner rect.
    const Vec2 total = innerRect.TotalScale();
    // A corner has a single radius while the scale may differ by axis, so the smaller magnitude is
    // used. The absolute values make a mirrored, negative scale count by its size.
    EXPECT_EQ(list.Quad(1)->radius, UiDrawing::CornerRadius(innerPlaced.Size(), std::min(std::fabs(total.x), std::fabs(total.y))));
}

// The canvases are kept in hierarchy order between frames; whatever is switched on or off, moved, nested,
// added or destroyed, each frame draws what a search of the scene for canvases would find, in its order.
TEST_F(UiDrawingTest, CanvasesDrawInHierarchyOrderWhateverSwitchesOnOffMovesOrComes) {
    float next = 0;
    auto canvas = [&](SceneObject* parent) -> SceneObject& {
        SceneObject& o = w.Create("Canvas", parent ? &parent->Place() : nullptr);
        o.AddComponent<Canvas>();
        o.AddComponent<UiRect>();
        // The red channel identifies the canvas: 0, 0.01, 0.02 and so on in order of creation. It
        // must stay below 1, where colours are limited and the names would merge, so this
        // numbering serves up to 100 canvases.
        MakeImage(o, {10, 10}, {0, 0}, Rgba{next++ / 100, 0, 0, 1});  // the canvas's name in the picture
        return o;
    };
    SceneObject& holder = w.Create("Holder");
    std::vector<SceneObject*> c;
    for (int i = 0; i < 4; ++i) c.push_back(&canvas(&holder));
    c.push_back(&canvas(nullptr));
    c.push_back(&canvas(c[1]));  // nested: drawn as part of c[1]
    SceneObject& other = w.Create("Other");
    // Works out the picture from a full scene search, without using the kept order. A canvas with
    // another canvas on any object above it is skipped, whether or not that one is enabled, since
    // its images are collected through the outermost canvas; counting it by itself would list them
    // twice.
    auto expected = [&] {
        std::vector<float> names;
        for (Canvas* k : w.runtime.FindAll<Canvas>()) {
            bool nested = false;
            for (const SceneObject* p = k->Owner().Parent(); p; p = p->Parent()) nested = nested || p->GetComponent<Canvas>();
            if (nested || !k->IsActiveAndEnabled()) continue;
            for (UiImage* image : k->Owner().GetComponentsInChildren<UiImage>()) {
                if (image->IsActiveAndEnabled()) names.push_back(image->color.r);
            }
        }
        return names;
    };
    auto drawn = [&] {
        const UiDrawList list = Draw();
        std::vector<float> names;
        for (size_t i = 0; i < list.QuadCount(); ++i) names.push_back(list.Quad(i)->color.r);
        return names;
    };
    // The changes build on each other and cannot be reordered freely. c[5] leaves c[1] before c[1]
    // is destroyed, and so outlives it. In the last two steps c[0] becomes nested under Other and
    // then stands alone again; the picture should stay the same although the set of outermost
    // canvases differs.
    const std::vector<std::function<void()>> changes = {
        [] {},
        [&] { c[2]->SetActive(false); },
        [&] { c[2]->SetActive(true); },
        [&] { c[0]->GetComponent<Canvas>()->SetEnabled(false); },
        [&] { c[0]->Place().SetParent(&other.Place()); },  // moved while its canvas is off
        [&] { c[0]->GetComponent<Canvas>()->SetEnabled(true); },
        [&] { c[3]->Place().SetParent(&other.Place()); },
        [&] { c[3]->Place().SetParent(&holder.Place()); },  // back, after its old siblings
        [&] { c[5]->Place().SetParent(&holder.Place()); },  // no longer nested
        [&] { c[4]->Place().SetParent(&c[2]->Place()); },   // nested now
        [&] { holder.SetActive(false); },
        [&] { holder.SetActive(true); },
        [&] { DestroyNow(*c[1]); },
        [&] { c.push_back(&canvas(&holder)); },
        [&] { other.AddComponent<Canvas>(); },  // a canvas above c[0]
        [&] { DestroyNow(*other.GetComponent<Canvas>()); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        EXPECT_EQ(drawn(), expected()) << "after change " << i;
    }
}

TEST_F(UiDrawingTest, TheHeldJoystickShowsItsRingAndKnob) {
    Joystick& stick = MakeStick(MakeCanvas());
    w.Step();
    EXPECT_EQ(Draw().QuadCount(), 0u);
    // Each fed event is followed by a step so that the stick sees the press and the move in
    // separate frames. The press fixes the centre of the first quad at (200, 300); the later move
    // to (260, 300) shifts only the knob, the third quad.
    input.FeedPointerDown({200, 300});
    w.Step();
    input.FeedPointerMove({260, 300});
    w.Step();
    ASSERT_TRUE(stick.IsHeld());
    const UiDrawList list = Draw();
    ASSERT_EQ(list.QuadCount(), 3u);
    auto centre = [&](size_t i) { return (Min(list.Quad(i)) + Max(list.Quad(i))) * 0.5f; };
    EXPECT_EQ(centre(0), (Vec2{200, 300}));
    EXPECT_EQ(static_cast<int>(list.Quad(1)->shape), static_cast<int>(UiShape::Ring));
    EXPECT_EQ(centre(2), (Vec2{260, 300}));
}

TEST_F(UiDrawingTest, AHeldJoystickDrawsInItsPlaceSoAPanelRaisedLaterCoversIt) {
    SceneObject& canvas = MakeCanvas(10);
    Joystick& stick = MakeStick(canvas);
    // The panel covers the screen and lies above the stick, so as a raycast target it would take
    // the press meant for the stick. The small red image needs no such setting: it covers 265..275
    // by 475..485, away from the press.
    MakeImage(canvas, {540, 960}, {0, 0}, Rgba::Green()).raycastTarget = false;  // a card panel
    SceneObject& other = MakeCanvas(20);
    MakeImage(other, {10, 10}, {0, 0}, Rgba::Red());
    w.Step();
    input.FeedPointerDown({200, 300});
    w.Step();
    ASSERT_TRUE(stick.IsHeld());
    const UiDrawList list = Draw();
    // Three quads belong to the stick, then one to each image. The panel is a later sibling in the
    // same canvas, so the stick must draw at its own place in the hierarchy and not after
    // everything else.
    ASSERT_EQ(list.QuadCount(), 5u);
    EXPECT_EQ(static_cast<int>(list.Quad(1)->shape), static_cast<int>(UiShape::Ring)) << "the stick first";
    EXPECT_EQ(list.Quad(3)->color, Rgba::Green()) << "then the panel over it";
    EXPECT_EQ(list.Quad(4)->color, Rgba::Red()) << "then the canvas sorted above";
}

// --- text ------------------------------------------------------------------------------------------

class TextTest : public UiDrawingTest {
protected:
    // The shared atlas throws when it cannot be made, and the tests are then skipped instead of
    // failing. A skip in SetUp also keeps the test body from running, so the bodies may use font
    // without checking it for null.
    void SetUp() override {
        try {
            font = &FontAtlas::Shared();
        } catch (const std::exception& e) {
            GTEST_SKIP() << e.what();
        }
    }
    FontAtlas* font = nullptr;
};

TEST_F(TextTest, MeasuresInProportionToTheSizeAndBoldIsWider) {
    const float w32 = font->MeasureLine("Next level", 32, false);
    EXPECT_GT(w32, 100);
    EXPECT_LT(w32, 250);
    // Widths are compared by ratio, and the absolute bounds are wide: for these ten characters
    // they allow an average of 10 to 25 pixels each at size 32.
    EXPECT_NEAR(font->MeasureLine("Next level", 64, false), 2 * w32, 1.0f);
    EXPECT_GT(font->MeasureLine("Next level", 32, true), w32);
    EXPECT_FLOAT_EQ(font->MeasureLine("", 32, false), 0);
    EXPECT_GE(font->LineHeight(32), 32);
    EXPECT_NEAR(font->LineHeight(64), 2 * font->LineHeight(32), 1e-3f);
}

TEST_F(TextTest, AlignsWithinItsRectAndCentresTheBlock) {
    const ScreenRect rect{{100, 100}, {400, 200}};
    for (TextAlign a : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        std::vector<GlyphQuad> q;
        font->LayoutText("Victory", rect, 40, a, true, q);
        ASSERT_EQ(q.size(), 7u);
        const float left = q.front().min.x, right = q.back().max.x;
        const float width = font->MeasureLine("Victory", 40, true);
        const float expected = a == TextAlign::Left ? 100.0f : a == TextAlign::Right ? 400.0f : 250.0f;
        // The centred case uses the measured width, not the last quad's edge. Glyph quads need not
        // begin and end exactly where the measured line does, hence the tolerance of 4 pixels.
        const float actual = a == TextAlign::Left ? left : a == TextAlign::Right ? right : left + width / 2;
        EXPECT_NEAR(actual, expected, 4) << static_cast<int>(a);
        float low = 1e9f, high = -1e9f;
        for (const GlyphQuad& g : q) {
            low = std::min(low, g.min.y);
            high = std::max(high, g.max.y);
        }
        // Capitals without descenders sit a little above the middle of the rect, inside it.
        EXPECT_GT(low, 124);
        EXPECT_LT(high, 176);
        EXPECT_NEAR((low + high) / 2, 150, 8);
    }
}

TEST_F(TextTest, WrapsAtSpacesAndNewlinesAndDecodesUtf8) {
    const auto lines = font->WrapLines("Sink every enemy ship\nto win", 30, false, 160);
    // The newline always gives "to win" a line of its own, so at least three lines means that the
    // first sentence was also broken at a space to stay within 160.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "to win");
    for (const auto& l : lines) EXPECT_LE(font->MeasureLine(l, 30, false), 160) << l;
    EXPECT_EQ(FontAtlas::DecodeUtf8("é€"), (std::u32string{0xE9, 0x20AC}));
    // An invalid byte becomes one replacement character and decoding goes on with the next byte.
    // The literal is split in two because b is a hexadecimal digit and would otherwise be read as
    // part of the escape.
    EXPECT_EQ(FontAtlas::DecodeUtf8("a\xFF" "b"), (std::u32string{U'a', 0xFFFD, U'b'}));
    // A character outside the atlas is drawn as '?'.
    EXPECT_FLOAT_EQ(font->MeasureLine("\xF0\x9F\x90\xB3", 30, false), font->MeasureLine("?", 30, false));
}

TEST_F(TextTest, LabelsDrawOneQuadPerVisibleGlyphFromTheAtlas) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& o = w.Create("Label", &canvas.Place());
    o.AddComponent<UiRect>().size = {400, 60};
    auto& t = o.AddComponent<UiText>();
    t.text = "Tap to start";
    const UiDrawList list = Draw();
    EXPECT_EQ(list.QuadCount(), 10u) << "two spaces draw nothing";
    // All glyphs take their texels from the same atlas image, so the whole label fits in one
    // batch.
    ASSERT_EQ(list.Batches().size(), 1u);
    EXPECT_EQ(list.Batches()[0].image, &font->AtlasImage());
    EXPECT_EQ(font->AtlasImage().Channels(), 1);
}

// A label is laid out again whenever what it shows changed, never drawn from a stale layout: each frame's
// glyphs are those of a fresh layout of its current string, size, rect, alignment and weight, also for a
// label made where a destroyed one was.
TEST_F(TextTest, ALabelShowsWhatItHoldsNowFrameAfterFrame) {
    SceneObject& canvas = MakeCanvas();
    auto label = [&](const char* text) -> UiText& {
        SceneObject& o = w.Create("Label", &canvas.Place());
        o.AddComponent<UiRect>().size = {300, 80};
        UiText& t = o.AddComponent<UiText>();
        t.text = text;
        return t;
    };
    UiText* t = &label("12");
    struct Change {
        const char* text;
        float fontSize;
        Vec2 size;
        TextAlign align;
        bool bold;
        bool replace;  // destroy the label and make another
    };
    // Most rows change a single field from the row before, so a layout kept without regard to that
    // field fails at its own row. The last two rows replace the label while keeping size and
    // style, so only the text can tell the new label from the old one.
    const Change changes[] = {
        {"12", 36, {300, 80}, TextAlign::Center, false, false},
        {"12", 36, {300, 80}, TextAlign::Center, false, false},  // unchanged
        {"7", 36, {300, 80}, TextAlign::Center, false, false},
        {"7", 48, {300, 80}, TextAlign::Center, false, false},
        {"7", 48, {200, 80}, TextAlign::Center, false, false},
        {"7", 48, {200, 80}, TextAlign::Right, false, false},
        {"7", 48, {200, 80}, TextAlign::Right, true, false},
        {"Sink every enemy ship", 48, {200, 80}, TextAlign::Left, true, false},
        {"12", 36, {300, 80}, TextAlign::Center, false, false},  // back to the first
        {"345", 36, {300, 80}, TextAlign::Center, false, true},
        {"12", 36, {300, 80}, TextAlign::Center, false, true},
    };
    for (const Change& c : changes) {
        if (c.replace) {
            DestroyNow(t->Owner());
            // The placeholder text is never drawn, because every field is overwritten before the
            // next Draw.
            t = &label("0");
        }
        t->text = c.text;
        t->fontSize = c.fontSize;
        t->alignment = c.align;
        t->bold = c.bold;
        UiRect& rect = *t->Rect();
        rect.size = c.size;
        std::vector<GlyphQuad> fresh;
        // The font size can be passed unscaled because the screen has the reference height; at
        // another height the drawn glyphs would be larger or smaller than these.
        font->LayoutText(c.text, rect.GetScreenRect(), c.fontSize, c.align, c.bold, fresh);
        const UiDrawList list = Draw();
        ASSERT_EQ(list.QuadCount(), fresh.size()) << c.text;
        for (size_t i = 0; i < fresh.size(); ++i) {
            EXPECT_EQ(Min(list.Quad(i)), fresh[i].min) << c.text << " glyph " << i;
            EXPECT_EQ(Max(list.Quad(i)), fresh[i].max) << c.text << " glyph " << i;
            // The minimum texture coordinate belongs to vertex 3, not to vertex 0, which holds the
            // minimum position. Swapping them would leave the positions right and the glyph
            // pictures wrong.
            EXPECT_EQ(list.Quad(i)[3].uv, fresh[i].uvMin) << c.text << " glyph " << i;
        }
    }
}

}  // namespace
}  // namespace kv::test
