/*
 * Drains SDL's queue, turning events into calls on the input service, flags in the returned
 * PumpResult or notes to the gamepad backend. What is held down and whether the window is away
 * outlive the call, since a press and its release can come in different pumps. This state is kept
 * up even with a null input, and going to the background uses it to end the presses still open.
 */
#include "engine/platform/event_pump.h"

#include <SDL2/SDL.h>

#include "engine/input/input_system.h"
#include "engine/platform/gamepad_haptics.h"
#include "engine/platform/window.h"

namespace kv {

PumpResult EventPump::Pump(InputSystem* input) {
    PumpResult result;
    const Vec2 pixels = window_.DrawableSize();
    const Vec2 points = window_.Size();
    // Mouse events are in window points: 400 points across 800 pixels give sx = 2, so x = 100
    // becomes 200. A window of no size falls back to 1 instead of dividing by zero.
    const float sx = points.x > 0 ? pixels.x / points.x : 1, sy = points.y > 0 ? pixels.y / points.y : 1;
    // SDL's y grows downward; the engine's screen has its origin at the bottom-left.
    auto fromMouse = [&](int x, int y) { return Vec2{x * sx, pixels.y - y * sy}; };
    // SDL gives fingers as fractions of the window, so they scale by the whole pixel size: y =
    // 0.25 in a frame 1000 pixels high becomes 750.
    auto fromFinger = [&](float x, float y) { return Vec2{x * pixels.x, (1 - y) * pixels.y}; };
    // Several events can report one change, such as a minimised window that also loses focus, so
    // only a flip of background_ sets a flag. Leaving and coming back within one pump sets both
    // flags.
    auto toBackground = [&](bool away) {
        if (away == background_) return;
        background_ = away;
        (away ? result.backgrounded : result.foregrounded) = true;
        // The release of a press held while the window goes away never arrives: end the press now.
        if (away && (mouseDown_ || fingers_ > 0)) {
            mouseDown_ = false;
            fingers_ = 0;
            if (input) input->FeedReleaseAll();
        }
        // Bit n of otherButtons_ stands for SDL's button n, so button 3 is the value 8. The test
        // of away in the loop condition skips the releases on the way back to the foreground.
        for (int button = 0; away && button < 8; ++button) {
            if (!(otherButtons_ & (1u << button))) continue;
            if (input) input->FeedKey(InputSystem::MouseButtonKey(button), false);
        }
        if (away) otherButtons_ = 0;
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING: result.quit = true; break;
            case SDL_APP_WILLENTERBACKGROUND: toBackground(true); break;
            case SDL_APP_DIDENTERFOREGROUND: toBackground(false); break;
            case SDL_WINDOWEVENT:
                // The queue is shared by all of the program's windows; closing or hiding another
                // one must not quit or pause this one.
                if (e.window.windowID != window_.Id()) break;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: result.quit = true; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_HIDDEN:  // a browser tab put away
                    case SDL_WINDOWEVENT_MINIMIZED: toBackground(true); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED: toBackground(false); break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: result.resized = true; break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
#ifndef __EMSCRIPTEN__
                // A page is closed by its browser, never by a key.
                if (e.key.keysym.sym == SDLK_ESCAPE) result.escape = true;
#endif
                // SDL repeats the key-down while a key is held; only the first is a press.
                if (input && !e.key.repeat) input->FeedKey(e.key.keysym.sym, true);
                break;
            case SDL_KEYUP:
                if (input) input->FeedKey(e.key.keysym.sym, false);
                break;
            // Touch screens send fingers and a mouse made of them; the mouse made of fingers is dropped.
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                // The other buttons are held as keys are: "any other key or button held" reads them.
                if (e.button.button != SDL_BUTTON_LEFT) {
                    if (e.button.button < 8) otherButtons_ |= 1u << e.button.button;
                    if (input) input->FeedKey(InputSystem::MouseButtonKey(e.button.button), true);
                    break;
                }
                mouseDown_ = true;
                if (input) input->FeedPointerDown(fromMouse(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                if (e.button.button != SDL_BUTTON_LEFT) {
                    if (e.button.button < 8) otherButtons_ &= ~(1u << e.button.button);
                    if (input) input->FeedKey(InputSystem::MouseButtonKey(e.button.button), false);
                    break;
                }
                // A button-up that comes after toBackground has ended the press finds mouseDown_
                // false and is dropped, so the input service gets no second release.
                if (!mouseDown_) break;
                mouseDown_ = false;
                if (input) input->FeedPointerUp(fromMouse(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                if (input) input->FeedPointerMove(fromMouse(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
                ++fingers_;
                if (input) input->FeedTouchDown(e.tfinger.fingerId, fromFinger(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                if (input) input->FeedTouchMove(e.tfinger.fingerId, fromFinger(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                // toBackground may have zeroed the count while a finger was still on the screen;
                // its later lift must not take the count below zero.
                if (fingers_ > 0) --fingers_;
                if (input) input->FeedTouchUp(e.tfinger.fingerId, fromFinger(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // For an added gamepad SDL's `which` is a device index, for a removed one the
                // joystick instance id, so the two are not interchangeable.
                if (gamepads_) gamepads_->OnDeviceAdded(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (gamepads_) gamepads_->OnDeviceRemoved(e.cdevice.which);
                break;
            default: break;
        }
    }
    // Read again instead of reusing `pixels`, because the window may have been resized while the
    // events were handled.
    if (input) input->SetScreenSize(window_.DrawableSize());
    return result;
}

}  // namespace kv
