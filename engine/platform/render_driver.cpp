#include "engine/platform/render_driver.h"

#include <stb/stb_image_write.h>

#include "engine/input/input_system.h"
#include "engine/render/render_system.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace kv {

namespace {
constexpr int kGpuSamples = 4;

#ifdef __EMSCRIPTEN__
// The page (engine/platform/web/pre.js) resizes its drawing buffer to the new scale.
EM_JS(void, korvessa_set_render_scale, (float scale, int samples), {
    if (Module["korvessaSetRenderScale"]) Module["korvessaSetRenderScale"](scale, samples);
});
void ApplyRenderScale(float scale, int samples) { korvessa_set_render_scale(scale, samples); }
// The page knows a software renderer by its unmasked name, which the context's own GL_RENDERER hides.
EM_JS(int, korvessa_auto_samples, (int gpu), {
    return Module["korvessaAutoMsaa"] ? Module["korvessaAutoMsaa"](gpu) : gpu;
});
int AutoSamples() { return korvessa_auto_samples(kGpuSamples); }
#else
void ApplyRenderScale(float, int) {}
int AutoSamples() { return kGpuSamples; }
#endif
}  // namespace

RenderDriver::RenderDriver(const RenderDriverOptions& o) : options_(o) {
    WindowOptions w;
    w.title = o.title;
    w.width = o.offscreen ? std::min(o.width, 64) : o.width;
    w.height = o.offscreen ? std::min(o.height, 64) : o.height;
    w.hidden = o.offscreen;
    w.resizable = !o.offscreen;
    w.vsync = o.vsync && !o.offscreen;
    // With a dynamic resolution the renderer does the anti-aliasing, so that it can be given up while
    // the game runs; the window's own would be fixed for as long as it exists.
    w.msaa = o.offscreen || o.dynamicResolution ? 0 : o.msaa;
    window_ = std::make_unique<Window>(w);
    renderer_ = std::make_unique<GlRenderer>();
    if (o.dynamicResolution && !o.offscreen) {
        samples_ = o.msaa == WindowOptions::kAutoMsaa ? AutoSamples() : o.msaa;
        renderer_->SetWindowSamples(samples_);
        samples_ = renderer_->WindowSamples();
        DynamicResolutionOptions d;
        d.antiAliasing = samples_ > 0;
        resolution_ = DynamicResolution(d);
    }
    pump_ = std::make_unique<EventPump>(*window_);
    SyncSize();
}

RenderDriver::~RenderDriver() {
    renderer_.reset();  // its GL objects go while the window's context still exists
    pump_.reset();
    window_.reset();
}

Vec2 RenderDriver::FrameSize() const {
    if (options_.offscreen) return {static_cast<float>(options_.width), static_cast<float>(options_.height)};
    return window_->DrawableSize();
}

void RenderDriver::SyncSize() {
    const Vec2 size = FrameSize();
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    if (options_.offscreen) renderer_->SetTargetOffscreen(w, h);
    else renderer_->SetTargetWindow(w, h);
    if (viewport_) viewport_->SetScreenSize(size);
}

void RenderDriver::Attach(Runtime& runtime) {
    runtime.GetService<RenderSystem>().SetRenderer(renderer_.get());
    viewport_ = &runtime.GetViewport();
    SyncSize();
}

void RenderDriver::Detach(Runtime& runtime) {
    if (RenderSystem* r = runtime.FindService<RenderSystem>()) {
        // Takes back only this driver's own renderer; one that was set since then stays in place.
        if (&r->GetRenderer() == renderer_.get()) r->SetRenderer(nullptr);
    }
    if (viewport_ == &runtime.GetViewport()) viewport_ = nullptr;
}

PumpResult RenderDriver::Pump(InputSystem* input) {
    // Off-screen, the queue is still drained but nothing is fed, so the real mouse and keyboard
    // cannot disturb the run.
    PumpResult r = pump_->Pump(options_.offscreen ? nullptr : input);
    SyncSize();
    return r;
}

void RenderDriver::Present() {
    if (!options_.offscreen) window_->Swap();
    else renderer_->FinishFrames();
    if (!options_.dynamicResolution) return;
    // The time between shown frames: in a page, the browser's drawing is in it, not only the game's work.
    const auto now = std::chrono::steady_clock::now();
    const double seconds = lastPresent_.time_since_epoch().count() ? std::chrono::duration<double>(now - lastPresent_).count() : 0;
    lastPresent_ = now;
    if (!resolution_.AddFrame(seconds)) return;
    renderer_->SetWindowSamples(resolution_.AntiAliasing() ? samples_ : 0);
    ApplyRenderScale(resolution_.Scale(), renderer_->WindowSamples());
}

int RenderDriver::Samples() const {
    return options_.dynamicResolution && !options_.offscreen ? renderer_->WindowSamples() : window_->Samples();
}

float RenderDriver::PixelRatio() const {
    if (options_.offscreen) return 1;
    const Vec2 points = window_->Size();
    return points.x > 0 ? window_->DrawableSize().x / points.x : 1;
}

// With vsync the swap already waits on a 60 Hz display; the pacer still caps faster displays and
// covers drivers (Xvfb) that accept vsync without pacing anything.
void RenderDriver::Pace(int fps) { pacer_.Wait(fps); }

bool RenderDriver::SaveScreenshot(const std::string& path) const {
    const std::vector<uint8_t> rgba = renderer_->ReadPixels();
    const int w = renderer_->TargetWidth(), h = renderer_->TargetHeight();
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    // Copies colour and drops alpha: pixel 2 moves from bytes 8 to 10 to bytes 6 to 8, leaving
    // rows of w * 3 bytes, the stride passed to the PNG writer.
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
        rgb[i * 3] = rgba[i * 4];
        rgb[i * 3 + 1] = rgba[i * 4 + 1];
        rgb[i * 3 + 2] = rgba[i * 4 + 2];
    }
    if (!stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3)) {
        Log::Error("screenshot: cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace kv
