#pragma once
// RenderDriver: what a program needs to show a runtime with the OpenGL renderer: a window (or a hidden
// window with an off-screen framebuffer of an exact size), its event pump, frame pacing and PNG
// screenshots. The desktop game and the autoplay bot's rendering mode both use it.
//
//   kv::RenderDriver driver({.width = 540, .height = 960, .offscreen = true});
//   driver.Attach(runtime);
//   while (...) {
//       driver.Pump(nullptr);  // a bot feeds its own input
//       runtime.Frame(1.0 / 60);
//       if (due) driver.SaveScreenshot(dir + "/shot-0001.png");
//       driver.Present();
//   }
//   driver.Detach(runtime);

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/platform/dynamic_resolution.h"
#include "engine/platform/event_pump.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"

namespace kv {

struct RenderDriverOptions {
    /// The window's size in points, or the exact off-screen size in pixels.
    int width = 540;
    int height = 960;
    /// Draw into a framebuffer of exactly width x height behind a hidden window.
    bool offscreen = false;
    bool vsync = true;
    /// Samples per pixel in a window (WindowOptions::kAutoMsaa: chosen by the renderer); none off-screen.
    int msaa = 0;
    std::string title = "Korvessa";
    /// Give up anti-aliasing, then lower the render scale, when frames run long, and take them back
    /// (DynamicResolution); the renderer then does the anti-aliasing itself. Only a browser page can apply
    /// the scale (its drawing buffer is resized and shown stretched); elsewhere the scale stays 1.
    bool dynamicResolution = false;
};

class RenderDriver {
public:
    /// Throws std::runtime_error when no window or OpenGL 3.3 context can be made (no display).
    explicit RenderDriver(const RenderDriverOptions& options);
    ~RenderDriver();
    RenderDriver(const RenderDriver&) = delete;
    RenderDriver& operator=(const RenderDriver&) = delete;

    /// The runtime's frames are drawn from now on; its screen size follows the frame size. Detach the
    /// runtime (or destroy it) before the driver.
    void Attach(Runtime& runtime);
    void Detach(Runtime& runtime);

    /// The window's events; pointer and keys go to `input` (null: only drained, e.g. for a bot). Keeps the
    /// renderer's target and the attached runtime's viewport equal to the frame size.
    PumpResult Pump(InputSystem* input);
    /// Shows the frame drawn in the last runtime frame (a swap; nothing to show off-screen).
    void Present();
    /// Sleeps so that frames come at most `fps` a second (fps <= 0: never).
    void Pace(int fps);

    /// The last drawn frame as RGBA rows from the top. Call between the runtime's frame and Present.
    std::vector<uint8_t> ReadPixels() const { return renderer_->ReadPixels(); }
    /// Writes the last drawn frame as an RGB PNG; false (and an error logged) when it cannot be written.
    bool SaveScreenshot(const std::string& path) const;
    /// Pixels of the frame.
    Vec2 FrameSize() const;
    /// Frame pixels per window point (the screen's pixel ratio, capped in a page, times the render scale).
    float PixelRatio() const;
    /// The dynamic resolution's scale of the drawing buffer (1 without it).
    float RenderScale() const { return resolution_.Scale(); }
    /// Samples per pixel the frames are drawn with now (the window's, or the renderer's under a dynamic
    /// resolution, which gives them up first when frames run long).
    int Samples() const;

    Window& GetWindow() { return *window_; }
    GlRenderer& Renderer() { return *renderer_; }
    EventPump& Events() { return *pump_; }
    bool Offscreen() const { return options_.offscreen; }

private:
    void SyncSize();

    RenderDriverOptions options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<EventPump> pump_;
    FramePacer pacer_;
    Viewport* viewport_ = nullptr;  // the attached runtime's
    DynamicResolution resolution_;
    int samples_ = 0;  // what the renderer draws with at the top level of the dynamic resolution
    std::chrono::steady_clock::time_point lastPresent_{};
};

}  // namespace kv
