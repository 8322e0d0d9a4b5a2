/*
 * Walks the canvases of a runtime and turns their images, texts and held joysticks into quads.
 * Build appends world-space canvases first, then screen-space ones by sort order, then sticks
 * without a screen-space canvas; this order decides what covers what. Both canvas kinds go through
 * AddGraphics, which finds each element's rectangle and passes it to AddImage or AddText. World
 * canvases are first laid out flat in a scratch list in canvas units, and their quads are then
 * moved into the scene along the camera's axes.
 */
#include "engine/render/ui_drawing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/joystick.h"
#include "engine/render/camera.h"
#include "engine/render/font_atlas.h"
#include "engine/render/sprite_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace kv {

namespace {

// The search starts at the parent, so a canvas does not find itself. Build skips nested canvases
// this way, since the outer canvas already gathers the graphics of its whole subtree.
bool HasCanvasAbove(const SceneObject& o) {
    for (const SceneObject* p = o.Parent(); p; p = p->Parent()) {
        if (p->GetComponent<Canvas>()) return true;
    }
    return false;
}

// Channels above 1 show at full intensity, as the design's colours of 255 expect.
Rgba Displayed(Rgba c) {
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
            std::clamp(c.a, 0.0f, 1.0f)};
}

// A null canvasRect means screen space, where elements supply their own screen rectangles;
// otherwise it is the canvas's rectangle in canvas units and the layout is worked out from it.
void AddGraphics(UiDrawList& out, const Canvas& canvas, const ScreenRect* canvasRect, float scale) {
    // A held stick takes its place in the hierarchy like any element, so a panel raised over it (the
    // cards, the end panels) covers it.
    const auto parts = canvas.Owner().GetComponentsInChildren<Component>();
    for (Component* part : parts) {
        if (!canvasRect) {
            if (auto* stick = dynamic_cast<Joystick*>(part)) {
                if (stick->IsActiveAndEnabled()) UiDrawing::AddJoystick(out, *stick);
                continue;
            }
        }
        auto* g = dynamic_cast<UiGraphic*>(part);
        if (!g || !g->IsActiveAndEnabled()) continue;
        const UiRect* rect = g->Rect();
        if (!rect) continue;
        ScreenRect r;
        if (!canvasRect) {
            r = rect->GetScreenRect();
        } else {
            // World-space layout: from the canvas's own rect down the parents, in canvas units.
            std::vector<const UiRect*> chain;
            // Collected from the element upwards and applied in reverse, because each layout needs
            // its parent's finished rectangle. Objects without a UiRect are passed over, so their
            // children are laid out in the nearest rectangle above.
            for (const SceneObject* o = &rect->Owner(); o && o != &canvas.Owner(); o = o->Parent()) {
                if (const UiRect* ur = o->GetComponent<UiRect>()) chain.push_back(ur);
            }
            r = *canvasRect;
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) r = UiDrawing::Layout(**it, r, scale);
        }
        // Text and corners shrink with a scaled parent, as the rects do.
        const Vec2 s = rect->TotalScale();
        // The smaller axis wins, and a mirrored parent still gives a positive scale: scale 2 under
        // (0.5, -3) becomes 1.
        const float scaled = scale * std::min(std::fabs(s.x), std::fabs(s.y));
        if (auto* image = dynamic_cast<UiImage*>(g)) UiDrawing::AddImage(out, *image, r, scaled);
        else if (auto* text = dynamic_cast<UiText*>(g)) UiDrawing::AddText(out, *text, r, scaled);
    }
}

}  // namespace

ScreenRect UiDrawing::Layout(const UiRect& rect, const ScreenRect& p, float k) { return rect.LayoutIn(p, k); }

// Half the shorter side is the most a corner can take. At scale 1 a 100 x 20 box gets 10 and a 200
// x 80 box gets 16.
float UiDrawing::CornerRadius(Vec2 size, float scale) {
    return std::min(std::min(size.x, size.y) * 0.5f, 16.0f * scale);
}

void UiDrawing::AddImage(UiDrawList& out, const UiImage& image, const ScreenRect& r, float scale) {
    const Vec2 size = r.Size();
    if (size.x <= 0 || size.y <= 0 || image.color.a <= 0) return;
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (fill <= 0) return;
    UiQuadStyle style;
    style.color = Displayed(image.color);
    switch (image.shape) {
        case ImageShape::Rectangle: style.shape = UiShape::Rectangle; break;
        case ImageShape::RoundedRectangle:
            style.shape = UiShape::RoundedRectangle;
            style.radius = CornerRadius(size, scale);
            break;
        case ImageShape::Circle: style.shape = UiShape::Circle; break;
    }
    // When the sprite cannot be loaded the style keeps no texture, and the image is drawn as its
    // plain coloured shape.
    if (!image.sprite.empty()) {
        if (auto sprite = SpriteLibrary::Get(image.sprite)) {
            style.texture = UiTexture::Rgba;
            style.image = sprite.get();  // the library keeps every sprite for the whole run
        }
    }
    Vec2 min = r.min, max = r.max, lmax{1, 1};
    if (fill < 1) {
        switch (image.fillMethod) {
            case FillMethod::Horizontal:
                // Quad and local range are cropped together, while the full size is still passed
                // on, so the shape is measured over the whole element. For x from 100 to 300 and
                // fill 0.25, max.x is 150 and lmax.x 0.25.
                max.x = min.x + size.x * fill;
                lmax.x = fill;
                break;
            case FillMethod::Vertical:
                // With fill 0.25 the quad keeps its bottom quarter, and the uv range passed below
                // runs from 0.75 to 1 in y.
                max.y = min.y + size.y * fill;
                lmax.y = fill;
                break;
            case FillMethod::Radial:
                style.mask = UiMask::Radial;
                style.fill = fill;
                break;
        }
    }
    // Sprite rows run top-down: a vertical fill from the bottom keeps the image's lower rows.
    out.AddScreenQuad(min, max, style, {0, 0}, lmax, {0, 1 - lmax.y}, {lmax.x, 1}, size);
}

void UiDrawing::AddText(UiDrawList& out, const UiText& text, const ScreenRect& r, float scale) {
    if (text.text.empty() || text.color.a <= 0) return;
    // Limits the log to one entry, though the font is asked for again on every call.
    static bool reported = false;
    FontAtlas* font = nullptr;
    try {
        font = &FontAtlas::Shared();
    } catch (const std::exception& e) {
        if (!reported) Log::Error(e.what());
        reported = true;
        return;
    }
    // Kept between calls to reuse its memory, so it must be cleared before each layout.
    thread_local std::vector<GlyphQuad> glyphs;
    glyphs.clear();
    font->LayoutText(text.text, r, text.fontSize * scale, text.alignment, text.bold, glyphs);
    UiQuadStyle style;
    style.color = Displayed(text.color);
    style.texture = UiTexture::Coverage;
    style.image = &font->AtlasImage();
    for (const GlyphQuad& g : glyphs) out.AddScreenQuad(g.min, g.max, style, {0, 0}, {1, 1}, g.uvMin, g.uvMax);
}

// The three quads go from back to front: faint disc, ring line, knob. For a range of 100 pixels
// the disc and ring reach 112 from the centre, the line is 7 wide and the knob reaches 46; the
// line never gets thinner than 3.
void UiDrawing::AddJoystick(UiDrawList& out, const Joystick& stick) {
    if (!stick.IsHeld()) return;
    const float range = stick.RangePixels();
    const Vec2 c = stick.CenterScreen(), h = stick.HandleScreen();
    const Vec2 ring{range * 1.12f, range * 1.12f};
    UiQuadStyle base;
    base.shape = UiShape::Circle;
    base.color = {1, 1, 1, 0.12f};
    out.AddScreenQuad(c - ring, c + ring, base);
    UiQuadStyle edge;
    edge.shape = UiShape::Ring;
    edge.thickness = std::max(3.0f, range * 0.07f);
    edge.color = {1, 1, 1, 0.55f};
    out.AddScreenQuad(c - ring, c + ring, edge);
    const Vec2 knob{range * 0.46f, range * 0.46f};
    UiQuadStyle fill;
    fill.shape = UiShape::Circle;
    fill.color = {1, 1, 1, 0.8f};
    out.AddScreenQuad(h - knob, h + knob, fill);
}

void UiDrawing::Build(UiDrawList& out, Runtime& runtime, const Camera* camera) {
    std::vector<Canvas*> screen, world;
    for (Canvas* c : runtime.FindAll<Canvas>()) {
        if (!c->IsActiveAndEnabled() || HasCanvasAbove(c->Owner())) continue;
        (c->mode == CanvasMode::ScreenSpace ? screen : world).push_back(c);
    }

    // World canvases are turned to the camera's right and up axes, so without a camera they are
    // left out.
    if (camera) {
        const Vec3 right = camera->Place().Right(), up = camera->Place().Up();
        UiDrawList local;
        for (Canvas* c : world) {
            const UiRect* own = c->Owner().GetComponent<UiRect>();
            const Vec2 size = own ? own->size : Vec2{100, 100};
            const Vec2 pivot = own ? own->pivot : Vec2{0.5f, 0.5f};
            // Places the pivot at (0, 0), which later lands on the object's position. Size 200 x
            // 100 with pivot (0.5, 0) gives x from -100 to 100 and y from 0 to 100.
            const ScreenRect rect{-Vec2::Scale(size, pivot), size - Vec2::Scale(size, pivot)};
            local.Clear();
            // Scale 1 keeps the layout in canvas units; the object's own scale is applied to the
            // corners below.
            AddGraphics(local, *c, &rect, 1.0f);
            // Canvas units to the world: along the camera's right and up, so the canvas faces the view.
            const Vec3 origin = c->Place().Position();
            const Vec3 s = c->Place().LossyScale();
            for (const UiBatch& b : local.Batches()) {
                for (uint32_t q = b.firstQuad; q < b.firstQuad + b.quadCount; ++q) {
                    const UiVertex* v = local.Quad(q);
                    Vec3 corners[4];
                    Vec2 lc[4], uv[4];
                    for (int i = 0; i < 4; ++i) {
                        // With an object scale of 0.01, a vertex at x = 50 lies 0.5 world units
                        // along the camera's right.
                        corners[i] = origin + right * (v[i].position.x * s.x) + up * (v[i].position.y * s.y);
                        lc[i] = v[i].local;
                        uv[i] = v[i].uv;
                    }
                    // AddQuad writes one style to all four vertices, so the first is enough to
                    // rebuild it. Radius, thickness and size stay in canvas units, which keeps
                    // their proportions for the shader.
                    UiQuadStyle style;
                    style.color = v[0].color;
                    // Vertices carry the enums as floats; such small whole numbers convert back
                    // exactly.
                    style.shape = static_cast<UiShape>(static_cast<int>(v[0].shape));
                    style.radius = v[0].radius;
                    style.thickness = v[0].thickness;
                    style.mask = static_cast<UiMask>(static_cast<int>(v[0].mask));
                    style.fill = v[0].fill;
                    style.texture = static_cast<UiTexture>(static_cast<int>(v[0].texture));
                    style.image = b.image;
                    out.AddQuad(UiSpace::World, corners, lc, uv, v[0].size, style);
                }
            }
        }
    }

    // Stable, so canvases with equal sortOrder keep the order in which FindAll returned them.
    std::stable_sort(screen.begin(), screen.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* c : screen) AddGraphics(out, *c, nullptr, c->ScaleFactor());

    // A stick outside any screen-space canvas has no place among the elements: it goes on top.
    for (Joystick* j : runtime.FindAll<Joystick>()) {
        const Canvas* c = j->Owner().GetComponentInParent<Canvas>();
        // Sticks in a screen-space canvas belong to AddGraphics; adding them here as well would
        // draw them twice.
        if (c && c->mode == CanvasMode::ScreenSpace) continue;
        if (j->IsActiveAndEnabled()) AddJoystick(out, *j);
    }
}

}  // namespace kv
