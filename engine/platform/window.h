#pragma once
// Window: an SDL2 window with an OpenGL 3.3 core context made current on the calling thread. The
// context lives as long as the window; everything that draws must be destroyed before it.

#include <cstdint>
#include <string>

#include "engine/math/vec2.h"

namespace kv {

struct WindowOptions {
    std::string title = "Korvessa";
    /// Window size in screen points (a portrait phone by default).
    int width = 540;
    int height = 960;
    bool resizable = true;
    /// An invisible window: a context for off-screen drawing.
    bool hidden = false;
    /// Ask for vsync; when the driver refuses, the caller paces frames itself.
    bool vsync = true;
    /// Samples per pixel of the window's framebuffer (0: none); refused requests fall back to none.
    /// Samples per pixel; kAutoMsaa: 4 where there is a graphics processor, none on a software renderer.
    int msaa = 0;
    static constexpr int kAutoMsaa = -1;
};

class Window {
public:
    /// Throws std::runtime_error with SDL's reason when no window or no 3.3 core context can be made
    /// (for example without a display).
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Pixels of the framebuffer (larger than Size on high-density screens).
    Vec2 DrawableSize() const;
    /// Screen points, the unit of mouse positions.
    Vec2 Size() const;
    void Swap();
    bool VsyncActive() const { return vsync_; }
    int Samples() const { return samples_; }
    /// SDL's id of the window, to match events.
    uint32_t Id() const;
    /// The SDL_Window, for the platform layer.
    void* Handle() const { return window_; }

private:
    void* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
    int samples_ = 0;
};

}  // namespace kv
