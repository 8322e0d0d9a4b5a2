#include "engine/platform/render_driver.h"

#include <stb/stb_image_write.h>

#include "engine/input/input_system.h"
#include "engine/render/render_system.h"

namespace kv {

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
