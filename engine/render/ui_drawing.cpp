#include "engine/render/ui_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/math/same_bits.h"
#include "engine/core/log.h"
#include "engine/core/lookup_watch.h"
#include "engine/core/scene.h"
#include "engine/core/object.h"
#include "engine/ui/joystick.h"
#include "engine/render/camera.h"
#include "engine/render/font_atlas.h"
#include "engine/render/sprite_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace kv {

namespace {

// Channels above 1 show at full intensity, as the design's colours of 255 expect.
// (std::clamp's comparisons, written where the compiler keeps them inline.)
[[gnu::always_inline]] inline float Clamp01(float v) { return v < 0.0f ? 0.0f : 1.0f < v ? 1.0f : v; }
[[gnu::always_inline]] inline Rgba Displayed(Rgba c) { return {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a)}; }

// --- what a component is to the interface, worked out once per dynamic type ---------------------------

enum PartBits : uint8_t { kCanvas = 1, kRect = 2, kStick = 4, kGraphic = 8, kImage = 16, kText = 32 };

struct PartSlot {
    const std::type_info* type = nullptr;
    uint8_t bits = 0;
    // From the component's address to each role's (one class tree here, but dynamic_cast says).
    std::ptrdiff_t canvas = 0, rect = 0, stick = 0, graphic = 0, image = 0, text = 0;
};

template <class T>
bool Offset(Component* c, std::ptrdiff_t& offset) {
    T* t = dynamic_cast<T*>(c);
    if (!t) return false;
    offset = reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c);
    return true;
}

constexpr size_t kPartSlots = 256;
thread_local PartSlot partSlots[kPartSlots];

[[gnu::noinline]] const PartSlot& PartsOfSlowly(Component* c, const std::type_info* type, size_t i);

// The type's slot at its first probe, inline: a frame's interface asks a few hundred times.
inline const PartSlot& PartsOf(Component* c) {
    const std::type_info* type = &typeid(*c);
    const size_t i = (reinterpret_cast<uintptr_t>(type) >> 4) % kPartSlots;
    if (partSlots[i].type == type) return partSlots[i];
    return PartsOfSlowly(c, type, i);
}

const PartSlot& PartsOfSlowly(Component* c, const std::type_info* type, size_t i) {
    constexpr size_t kSlots = kPartSlots;
    PartSlot* const slots = partSlots;
    static thread_local PartSlot overflow;
    PartSlot* slot = &overflow;
    for (size_t probes = 0; probes < kSlots; ++probes, i = (i + 1) % kSlots) {
        if (slots[i].type == type) return slots[i];
        if (!slots[i].type) {
            slot = &slots[i];
            break;
        }
    }
    *slot = {};
    slot->type = slot == &overflow ? nullptr : type;
    if (Offset<Canvas>(c, slot->canvas)) slot->bits |= kCanvas;
    if (Offset<UiRect>(c, slot->rect)) slot->bits |= kRect;
    if (Offset<Joystick>(c, slot->stick)) slot->bits |= kStick;
    if (Offset<UiGraphic>(c, slot->graphic)) slot->bits |= kGraphic;
    if (Offset<UiImage>(c, slot->image)) slot->bits |= kImage;
    if (Offset<UiText>(c, slot->text)) slot->bits |= kText;
    return *slot;
}

template <class T>
T* As(Component* c, std::ptrdiff_t offset) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
}

// --- where quads go -----------------------------------------------------------------------------------

// A screen canvas's quads go to the list as they are; a world canvas's are laid out in canvas units and
// put in the world along the camera's right and up, so the canvas faces the view.
struct QuadSink {
    UiDrawList& out;
    bool world = false;
    Vec3 origin, right, up, scale;

    static QuadSink Screen(UiDrawList& out) { return {out, false, {}, {}, {}, {}}; }

    void Quad(Vec2 min, Vec2 max, const UiQuadStyle& style, Vec2 lmin = {0, 0}, Vec2 lmax = {1, 1},
              Vec2 uvMin = {0, 0}, Vec2 uvMax = {1, 1}, Vec2 size = {-1, -1}) const {
        if (!world) {
            out.AddScreenQuad(min, max, style, lmin, lmax, uvMin, uvMax, size);
            return;
        }
        // The same corners, local and uv coordinates as a screen quad of min..max, then to the world.
        // origin + right * (x * scale.x) + up * (y * scale.y) at each corner, each term worked out once.
        const Vec3 left = origin + right * (min.x * scale.x), rightSide = origin + right * (max.x * scale.x);
        const Vec3 low = up * (min.y * scale.y), high = up * (max.y * scale.y);
        const Vec3 corners[4] = {left + low, rightSide + low, rightSide + high, left + high};
        const Vec2 local[4] = {{lmin.x, lmin.y}, {lmax.x, lmin.y}, {lmax.x, lmax.y}, {lmin.x, lmax.y}};
        const Vec2 uv[4] = {{uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}, {uvMin.x, uvMin.y}};
        if (size.x < 0) size = max - min;
        out.AddQuad(UiSpace::World, corners, local, uv, size, style);
    }
};

void DrawImage(const QuadSink& sink, const UiImage& image, const ScreenRect& r, float scale) {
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
            style.radius = UiDrawing::CornerRadius(size, scale);
            break;
        case ImageShape::Circle: style.shape = UiShape::Circle; break;
    }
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
                max.x = min.x + size.x * fill;
                lmax.x = fill;
                break;
            case FillMethod::Vertical:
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
    sink.Quad(min, max, style, {0, 0}, lmax, {0, 1 - lmax.y}, {lmax.x, 1}, size);
}

// --- text layouts, kept per label -----------------------------------------------------------------------


// A label's glyphs depend only on its string, size, rectangle, alignment and weight: laid out again only
// when one of them changed (a floating number reused for another hit), never because a frame passed.
struct KeptLayout {
    Ref<const UiText> owner;
    std::string text;
    float px = 0;
    ScreenRect rect;
    TextAlign align = TextAlign::Left;
    bool bold = false;
    std::vector<GlyphQuad> glyphs;

    bool Fits(const UiText& t, const ScreenRect& r, float size) const {
        return owner.Get() == &t && t.text == text && SameBits(size, px) && SameBits(r, rect) &&
               t.alignment == align && t.bold == bold;
    }
};

class LayoutCache {
public:
    const std::vector<GlyphQuad>& For(const FontAtlas& font, const UiText& t, const ScreenRect& r, float px) {
        KeptLayout& kept = kept_[&t];
        if (!kept.Fits(t, r, px)) {
            if (kept.owner.Get() != &t) kept.owner = Ref<const UiText>(t);
            kept.text.assign(t.text);
            kept.px = px;
            kept.rect = r;
            kept.align = t.alignment;
            kept.bold = t.bold;
            kept.glyphs.clear();
            font.LayoutText(t.text, r, px, t.alignment, t.bold, kept.glyphs);
        }
        return kept.glyphs;
    }

    /// Once a frame: every so often, forgets the layouts of labels that are gone.
    void Sweep() {
        if (++builds_ % 512 != 0) return;
        std::erase_if(kept_, [](const auto& entry) { return !entry.second.owner; });
    }

private:
    std::unordered_map<const UiText*, KeptLayout> kept_;
    uint64_t builds_ = 0;
};

LayoutCache& Layouts() {
    static thread_local LayoutCache cache;
    return cache;
}

FontAtlas* Font() {
    static bool reported = false;
    static FontAtlas* found = nullptr;  // once made, the shared atlas stays for the whole run
    if (found) return found;
    try {
        found = &FontAtlas::Shared();
        return found;
    } catch (const std::exception& e) {
        if (!reported) Log::Error(e.what());
        reported = true;
        return nullptr;
    }
}

void DrawText(const QuadSink& sink, const UiText& text, const ScreenRect& r, float scale) {
    if (text.text.empty() || text.color.a <= 0) return;
    FontAtlas* font = Font();
    if (!font) return;
    const float px = text.fontSize * scale;
    if (px <= 0) return;
    UiQuadStyle style;
    style.color = Displayed(text.color);
    style.texture = UiTexture::Coverage;
    style.image = &font->AtlasImage();
    for (const GlyphQuad& g : Layouts().For(*font, text, r, px)) {
        sink.Quad(g.min, g.max, style, {0, 0}, {1, 1}, g.uvMin, g.uvMax);
    }
}

// A component that may draw, with what it is.
// (No initialisers: a walk keeps an array of these per object and fills only what it uses.)
struct Drawn {
    const Joystick* stick;
    const UiGraphic* graphic;
    const UiImage* image;
    const UiText* text;

    static Drawn Of(Component* c, const PartSlot& p) {
        return {(p.bits & kStick) ? As<Joystick>(c, p.stick) : nullptr,
                (p.bits & kGraphic) ? As<UiGraphic>(c, p.graphic) : nullptr,
                (p.bits & kImage) ? As<UiImage>(c, p.image) : nullptr,
                (p.bits & kText) ? As<UiText>(c, p.text) : nullptr};
    }
};

// --- the canvases, in hierarchy order --------------------------------------------------------------------

struct KeptCanvas {
    Ref<Canvas> canvas;  // reads empty once destroyed, should a destruction ever go unnoted
    bool nested;         // under another canvas: drawn as part of that one
};

// Every canvas of the loaded scenes, switched on or not, in hierarchy order (FindAll's order, with the
// ones on inactive objects too), with whether another canvas sits above it. Pooled world-space canvases
// (floating numbers) switch on and off every frame; that changes which are drawn, read from their flags
// each frame, but not this list, which is walked again only when the hierarchy changed around a canvas
// (one added, destroyed, attached, detached or moved).
class CanvasList {
public:
    const std::vector<KeptCanvas>& Of(Runtime& runtime) {
        static detail::LookupWatch* const watch =
            detail::AddLookupWatch([](Component& c) { return dynamic_cast<Canvas*>(&c) != nullptr; });
        if (!watch || runtime_ != &runtime || structure_ != watch->structureChanges || lostOne_) {
            Walk(runtime);
            runtime_ = &runtime;
            if (watch) structure_ = watch->structureChanges;
        }
        return kept_;
    }
    /// A kept canvas read empty: walk again next time.
    void Lost() { lostOne_ = true; }

private:
    void Walk(Runtime& runtime) {
        lostOne_ = false;
        kept_.clear();
        for (const auto& scene : runtime.Scenes()) Walk(*scene);
        Walk(runtime.SurvivorScene());
    }
    void Walk(const Scene& scene) {
        for (size_t i = 0; i < scene.RootCount(); ++i) Walk(scene.Root(i), 0);
    }
    // `above`: canvases on the objects above this one.
    void Walk(const SceneObject& o, int above) {
        // What FindAll passes by: objects on their way out.
        if (o.IsBeingDestroyed() || !o.IsAlive()) return;
        bool here = false;
        for (const auto& owned : o.Components()) {
            Component* c = owned.get();
            if (!c->IsAlive()) continue;
            const PartSlot& p = PartsOf(c);
            if (!(p.bits & kCanvas)) continue;
            kept_.push_back({Ref<Canvas>(As<Canvas>(c, p.canvas)), above > 0});
            here = true;
        }
        for (size_t i = 0; i < o.ChildCount(); ++i) Walk(o.Child(i), above + (here ? 1 : 0));
    }

    std::vector<KeptCanvas> kept_;
    const Runtime* runtime_ = nullptr;
    uint64_t structure_ = 0;
    bool lostOne_ = false;
};

CanvasList& Canvases() {
    static thread_local CanvasList list;
    return list;
}

// --- one canvas, walked down its hierarchy ----------------------------------------------------------

// A walk in hierarchy order over the canvas's active objects (what GetComponentsInChildren sees), placing
// each rect once inside its parent's placed one and keeping the scales of the objects above, so that each
// element costs its own layout and no search up the hierarchy.
struct CanvasWalk {
    QuadSink sink;
    const ScreenRect* canvasRect = nullptr;  // world space: the canvas's own rect in canvas units
    float scale = 1;
    // The local scales (x, y) of the objects above the one visited, from the nearest canvas down.
    std::vector<Vec2>& scales;

    void Visit(const SceneObject& o, bool isRoot, const ScreenRect& parentPlaced, size_t scopeFrom) {
        if (isRoot ? !o.ActiveInHierarchy() : !o.ActiveSelf()) return;
        // The object's interface components, looked at once: what it draws, its first rect, whether a
        // canvas sits on it (the scales above a canvas do not reach below it).
        constexpr size_t kKept = 16;
        Drawn drawn[kKept];
        size_t drawnCount = 0;
        bool overflow = false;
        bool hasCanvas = false;
        const UiRect* rect = nullptr;
        for (const auto& owned : o.Components()) {
            Component* c = owned.get();
            if (!c->IsAlive()) continue;
            const PartSlot& p = PartsOf(c);
            if (p.bits & kCanvas) hasCanvas = true;
            if ((p.bits & kRect) && !rect) rect = As<UiRect>(c, p.rect);
            if (p.bits & (kGraphic | kStick)) {
                if (drawnCount < kKept) drawn[drawnCount++] = Drawn::Of(c, p);
                else overflow = true;
            }
        }
        const Vec3 own = hasCanvas ? Vec3::One() : o.Place().LocalScale();
        // InheritedScale's product, in its order: from the parent upward.
        Vec2 inherited{1, 1};
        if (!isRoot) {
            for (size_t j = scales.size(); j > scopeFrom; --j) inherited = Vec2::Scale(inherited, scales[j - 1]);
        }
        ScreenRect placed = parentPlaced;
        if (canvasRect) {
            if (isRoot) placed = *canvasRect;
            else if (rect) placed = rect->LayoutIn(parentPlaced, scale, inherited, own);
        }
        if (overflow) {
            // More drawn components on one object than kept above: all of them, in order, from the list.
            drawnCount = 0;
            for (const auto& owned : o.Components()) {
                Component* c = owned.get();
                if (c->IsAlive()) Draw(Drawn::Of(c, PartsOf(c)), isRoot, rect, placed, inherited, own);
            }
        } else {
            for (size_t i = 0; i < drawnCount; ++i) Draw(drawn[i], isRoot, rect, placed, inherited, own);
        }

        const size_t childScope = hasCanvas ? scales.size() : scopeFrom;
        const size_t children = o.ChildCount();
        if (children == 0) return;
        if (!hasCanvas) scales.push_back({own.x, own.y});
        for (size_t i = 0; i < children; ++i) Visit(o.Child(i), false, placed, childScope);
        if (!hasCanvas) scales.pop_back();
    }

    void Draw(const Drawn& d, bool isRoot, const UiRect* rect, const ScreenRect& placed, Vec2 inherited, Vec3 own) {
        // A held stick takes its place in the hierarchy like any element, so a panel raised over it (the
        // cards, the end panels) covers it.
        if (!canvasRect && d.stick) {
            if (d.stick->IsActiveAndEnabled()) UiDrawing::AddJoystick(sink.out, *d.stick);
            return;
        }
        if (!d.graphic || !d.graphic->IsActiveAndEnabled() || !rect) return;
        const ScreenRect r = canvasRect ? placed : rect->GetScreenRect();
        // Text and corners shrink with a scaled parent, as the rects do.
        const Vec2 s = isRoot ? rect->TotalScale() : Vec2::Scale(inherited, {own.x, own.y});
        const float scaled = scale * std::min(std::fabs(s.x), std::fabs(s.y));
        if (d.image) DrawImage(sink, *d.image, r, scaled);
        else if (d.text) DrawText(sink, *d.text, r, scaled);
    }
};

void AddGraphics(const QuadSink& sink, const Canvas& canvas, const ScreenRect* canvasRect, float scale) {
    static thread_local std::vector<Vec2> scales;
    scales.clear();
    CanvasWalk walk{sink, canvasRect, scale, scales};
    walk.Visit(canvas.Owner(), true, canvasRect ? *canvasRect : ScreenRect{}, 0);
}

}  // namespace

// Half the shorter side is the most a corner can take. At scale 1 a 100 x 20 box gets 10 and a 200
// x 80 box gets 16.
float UiDrawing::CornerRadius(Vec2 size, float scale) {
    return std::min(std::min(size.x, size.y) * 0.5f, 16.0f * scale);
}

void UiDrawing::AddImage(UiDrawList& out, const UiImage& image, const ScreenRect& r, float scale) {
    DrawImage(QuadSink::Screen(out), image, r, scale);
}

void UiDrawing::AddText(UiDrawList& out, const UiText& text, const ScreenRect& r, float scale) {
    DrawText(QuadSink::Screen(out), text, r, scale);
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
    // Kept between frames (their capacity too): a frame's interface allocates nothing once seen.
    static thread_local std::vector<Canvas*> screen, world;
    static thread_local std::vector<Joystick*> sticks;
    Layouts().Sweep();
    screen.clear();
    world.clear();
    CanvasList& canvases = Canvases();
    for (const KeptCanvas& k : canvases.Of(runtime)) {
        Canvas* c = k.canvas.Get();
        if (!c) canvases.Lost();
        if (!c || k.nested || !c->IsActiveAndEnabled()) continue;
        (c->mode == CanvasMode::ScreenSpace ? screen : world).push_back(c);
    }
    if (camera) {
        const Vec3 right = camera->Place().Right(), up = camera->Place().Up();
        for (Canvas* c : world) {
            const UiRect* own = c->Owner().GetComponent<UiRect>();
            const Vec2 size = own ? own->size : Vec2{100, 100};
            const Vec2 pivot = own ? own->pivot : Vec2{0.5f, 0.5f};
            const ScreenRect rect{-Vec2::Scale(size, pivot), size - Vec2::Scale(size, pivot)};
            const QuadSink sink{out, true, c->Place().Position(), right, up, c->Place().LossyScale()};
            AddGraphics(sink, *c, &rect, 1.0f);
        }
    }

    // By sort order, keeping hierarchy order among equals (an insertion sort: stable, and no buffer).
    for (size_t i = 1; i < screen.size(); ++i) {
        Canvas* c = screen[i];
        size_t j = i;
        for (; j > 0 && c->sortOrder < screen[j - 1]->sortOrder; --j) screen[j] = screen[j - 1];
        screen[j] = c;
    }
    for (Canvas* c : screen) AddGraphics(QuadSink::Screen(out), *c, nullptr, c->ScaleFactor());

    // A stick outside any screen-space canvas has no place among the elements: it goes on top.
    runtime.FindAllOf(sticks);
    for (Joystick* j : sticks) {
        const Canvas* c = j->Owner().GetComponentInParent<Canvas>();
        if (c && c->mode == CanvasMode::ScreenSpace) continue;
        if (j->IsActiveAndEnabled()) AddJoystick(out, *j);
    }
}

}  // namespace kv
