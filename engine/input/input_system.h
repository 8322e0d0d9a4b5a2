#pragma once
// The primary pointer (left mouse button or first touch) and keys, sampled once per frame. The app feeds
// it from the window; tests and autoplay feed it from a script.

#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/math/vec2.h"

namespace kv {

class InputSystem : public Subsystem {
public:
    /// Before the interface and everything else that reads the pointer.
    static constexpr int FramePriority = -200;
    explicit InputSystem(Runtime& runtime);

    // Feeding: events are queued and take effect at the next frame's input sample.
    void FeedPointerDown(Vec2 screenPosition);
    void FeedPointerUp(Vec2 screenPosition);
    void FeedPointerMove(Vec2 screenPosition);
    void FeedKey(int key, bool down);
    /// Sets the runtime's viewport; positions are in its pixels from the bottom-left corner.
    void SetScreenSize(Vec2 size) { runtime_.GetViewport().SetScreenSize(size); }

    // Reading: the state of the current frame.
    bool PointerPressedThisFrame() const { return pressed_; }
    bool PointerHeld() const { return held_; }
    bool PointerReleasedThisFrame() const { return released_; }
    Vec2 PointerPosition() const { return position_; }
    bool AnyKeyHeld() const { return !keys_.empty() || held_; }
    bool KeyHeld(int key) const { return keys_.count(key) > 0; }
    Vec2 ScreenSize() const { return runtime_.GetViewport().ScreenSize(); }

    void BeginFrame() override;

private:
    enum class Kind : uint8_t { Down, Up, Move, KeyDown, KeyUp };
    struct Feed {
        Kind kind;
        Vec2 position;
        int key;
    };
    std::vector<Feed> queue_;
    std::vector<Feed> sampling_;
    std::set<int> keys_;
    Vec2 position_{};
    Runtime& runtime_;
    bool pressed_ = false;
    bool held_ = false;
    bool released_ = false;
};

/// Game-code access to the current runtime's input.
class Input {
public:
    /// The primary pointer went down in this frame.
    static bool GetPointerDown();
    static bool GetPointer();
    static bool GetPointerUp();
    static Vec2 PointerPosition();
    /// Any key or button held, the primary pointer included.
    static bool AnyKey();
    static Vec2 ScreenSize();
    static InputSystem& System();
};

}  // namespace kv
