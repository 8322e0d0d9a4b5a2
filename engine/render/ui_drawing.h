#pragma once
// UiDrawing: turns the interface components into quads for the renderer. Screen-space canvases draw over
// the 3D view in pixels, by sortOrder and then in hierarchy order (what comes later is on top), as the
// interface ray cast sees them; world-space canvases draw in the scene at their object, facing the
// camera, their units scaled by the object's scale. The floating joystick draws while held, in its
// place in its canvas's hierarchy (on top when it has no screen-space canvas).

#include "engine/core/runtime.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/ui_rect.h"

namespace kv {

class Camera;
class UiImage;
class UiText;
class Joystick;

class UiDrawing {
public:
    /// Appends the interface of the runtime's loaded scenes; world-space canvases only with a camera.
    static void Build(UiDrawList& out, Runtime& runtime, const Camera* camera);
    /// One image at a screen rectangle. Horizontal and vertical fills crop the quad; radial fills mask it.
    static void AddImage(UiDrawList& out, const UiImage& image, const ScreenRect& rect, float scale);
    /// One text label in a rectangle; nothing (and one logged error) when the font is missing.
    static void AddText(UiDrawList& out, const UiText& text, const ScreenRect& rect, float scale);
    /// The ring at the stick's centre and the knob at its handle, when held.
    static void AddJoystick(UiDrawList& out, const Joystick& stick);
    /// Corner radius of a rounded rectangle of that size.
    static float CornerRadius(Vec2 size, float scale);
};

}  // namespace kv
