#include "engine/platform/render_driver.h"

#include <stb/stb_image_write.h>

#include "engine/input/input_system.h"
#include "engine/render/render_system.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace kv {

namespace {
#ifdef __EMSCRIPTEN__
// The page (engine/platform/web/pre.js) resizes its drawing buffer to the new scale.
EM_JS(void, korvessa_set_render_scale, (float scale, int samples, int stepsDown), {
    if (Module["korvessaSetRenderScale"]) Module["korvessaSetRenderScale"](scale, samples, stepsDown);
});
void ApplyRenderScale(float scale, int samples, int stepsDown) { korvessa_set_render_scale(scale, samples, stepsDown); }
#else
void ApplyRenderScale(float, int, int) {}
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
    w.msaa = o.offscreen ? 0 : o.msaa;
    window_ = std::make_unique<Window>(w);
    renderer_ = std::make_unique<GlRenderer>();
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
        if (&r->GetRenderer() == renderer_.get()) r->SetRenderer(nullptr);
    }
    if (viewport_ == &runtime.GetViewport()) viewport_ = nullptr;
}

PumpResult RenderDriver::Pump(InputSystem* input) {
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
    if (resolution_.AddFrame(seconds)) ApplyRenderScale(resolution_.Scale(), window_->Samples(), resolution_.StepsDown());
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
