/*
 * Opens a window with an OpenGL context on top of a counted SDL start-up. The constructor starts
 * SDL, rejects a video driver nobody can see, then makes window and context, lowering
 * anti-aliasing where it is refused or too slow. A step that fails undoes the earlier ones by hand
 * before it throws, because the destructor does not run for a half-built object. The other methods
 * are thin calls on the stored handles.
 */
#include "engine/platform/window.h"

#define SDL_MAIN_HANDLED
#include <SDL2/SDL.h>
#include "engine/render/gl_api.h"

#include <stdexcept>

#include "engine/core/log.h"

namespace kv {

namespace {
// Windows alive or being built: SDL starts when this goes from 0 to 1 and quits when it returns to
// 0.
int sdlUsers = 0;

void InitSdl() {
    if (sdlUsers++ > 0) return;
    // The app handles SIGINT and SIGTERM itself; touches are read as touches, never as a second mouse.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // SDL_MAIN_HANDLED leaves main() to the program, so SDL has to be told this before SDL_Init.
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        // Takes back the count raised above, so that a later window tries to start SDL again.
        --sdlUsers;
        throw std::runtime_error(std::string("window: SDL cannot start its video: ") + SDL_GetError());
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning(std::string("window: no gamepad support (") + SDL_GetError() + "); haptics will do nothing");
    }
}

void QuitSdl() {
    if (--sdlUsers == 0) SDL_Quit();
}

constexpr int kGpuMsaa = 4;

// Mesa's and others' processor-only renderers, by the names they give themselves.
bool IsSoftwareRenderer() {
    // Needs a current context, so it can be asked only after SDL_GL_CreateContext.
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!name) return false;
    const std::string r = name;
    for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer", "swrast"}) {
        if (r.find(soft) != std::string::npos) return true;
    }
    return false;
}

// SDL reads the attributes when it creates the window and the context, so they are set first; a
// second call replaces the sample count of the first.
SDL_Window* Make(const WindowOptions& o, int samples) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
#ifdef __EMSCRIPTEN__
    // WebGL2, which is OpenGL ES 3.0; a browser without it fails the context request itself.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    return SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
}
}  // namespace

Window::Window(const WindowOptions& o) {
    InitSdl();
    // Without a display SDL falls back to drawing nowhere; a window nobody can see is no use to a player.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string chosen = driver ? driver : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // A driver named in SDL_VIDEODRIVER is taken as a deliberate choice: dummy passes when the
    // variable says dummy, and is refused when SDL fell back to it.
    if (!o.hidden && (chosen == "offscreen" || chosen == "dummy") && !(asked && chosen == asked)) {
        QuitSdl();
        throw std::runtime_error("window: no display to show the game on (no X server or Wayland compositor "
                                 "reachable; SDL fell back to its '" + chosen + "' video driver)");
    }
    const int wanted = o.msaa == WindowOptions::kAutoMsaa ? kGpuMsaa : o.msaa;
    SDL_Window* w = Make(o, wanted);
    // A refused request for 4 samples is tried again with 0; with 0 wanted there is nothing left
    // to lower.
    if (!w && wanted > 0) w = Make(o, 0);
    if (!w) {
        // Copied before QuitSdl, since SDL_GetError returns SDL's own buffer.
        const std::string why = SDL_GetError();
        QuitSdl();
        throw std::runtime_error("window: cannot open a window: " + why);
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    // A software renderer shades every sample on the processor: 4x MSAA costs it a third of its frame rate,
    // so automatic anti-aliasing there is none. Known only once a context exists: then the window is remade.
    if (ctx && o.msaa == WindowOptions::kAutoMsaa && wanted > 0 && IsSoftwareRenderer()) {
        // The sample count belongs to the window's pixel format, so changing it takes a new
        // window, and the old context goes first.
        SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(w);
        w = Make(o, 0);
        ctx = w ? SDL_GL_CreateContext(w) : nullptr;
        if (!w) {
            const std::string why = SDL_GetError();
            QuitSdl();
            throw std::runtime_error("window: cannot open a window: " + why);
        }
    }
    if (!ctx) {
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(w);
        QuitSdl();
        throw std::runtime_error("window: no OpenGL 3.3 core context: " + why);
    }
    window_ = w;
    context_ = ctx;
#ifndef __EMSCRIPTEN__
    // epoxy gives the version as major * 10 + minor: 2.1 is 21, which is below 33 and is printed
    // back as 2.1.
    if (epoxy_gl_version() < 33) {
        const int v = epoxy_gl_version();
        SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(w);
        window_ = context_ = nullptr;
        QuitSdl();
        throw std::runtime_error("window: OpenGL " + std::to_string(v / 10) + "." + std::to_string(v % 10) +
                                 " is too old; 3.3 is needed");
    }
#endif
    // True only when vsync was asked for and the driver accepted it.
    vsync_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    // The count actually granted, which may differ from the one asked for.
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples_);
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    if (window_) QuitSdl();
}

Vec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::Size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::Swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

uint32_t Window::Id() const { return SDL_GetWindowID(static_cast<SDL_Window*>(window_)); }

}  // namespace kv
