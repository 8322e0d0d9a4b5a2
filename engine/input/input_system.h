#pragma once
// Touches and keys, sampled once per frame. Every finger is a touch of its own; the left mouse button is
// one more (the mouse finger). The primary pointer is what single-pointer code reads: pressed when any
// touch went down this frame, held while any touch is down, at the touch held longest. The app feeds it
// from the window; tests and autoplay feed it from a script.

#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/math/vec2.h"

namespace kv {

class InputSystem;

/// One fed event, as the input system queues it for the next frame's sample.
struct InputEvent {
    enum class Kind : uint8_t { Down, Up, Move, ReleaseAll, KeyDown, KeyUp };
    Kind kind;
    Vec2 position;
    int64_t id;  // the touch's id, or the key's code
};

/// Sees every frame's input as it is sampled, before it takes effect: a recorder writes it down, a
/// player of a recording puts its own in. Called inside the frame's input step, on the main thread.
class InputTap {
public:
    virtual ~InputTap() = default;
    /// `events` are the frame's in the order fed; the tap may change them.
    virtual void Sampling(InputSystem& input, std::vector<InputEvent>& events) = 0;
};

/// One finger (or the mouse) as the current frame sees it.
struct Touch {
    int64_t id = 0;
    Vec2 position{};
    /// Went down in this frame (it may also have gone up again in it: a quick tap).
    bool pressed = false;
    bool held = false;
    /// Went up in this frame; its position is where it lifted.
    bool released = false;
    /// Order of going down: lower went down earlier.
    uint64_t downOrder = 0;
};

class InputSystem : public Subsystem {
public:
    /// The id of the mouse finger, which FeedPointerDown, FeedPointerUp and FeedPointerMove drive.
    static constexpr int64_t kMouseId = -1;
    /// Before the interface and everything else that reads the pointer.
    static constexpr int FramePriority = -200;

    explicit InputSystem(Runtime& runtime);

    // Feeding: events are queued and take effect at the next frame's input sample.
    void FeedTouchDown(int64_t id, Vec2 screenPosition);
    void FeedTouchUp(int64_t id, Vec2 screenPosition);
    void FeedTouchMove(int64_t id, Vec2 screenPosition);
    void FeedPointerDown(Vec2 screenPosition) { FeedTouchDown(kMouseId, screenPosition); }
    void FeedPointerUp(Vec2 screenPosition) { FeedTouchUp(kMouseId, screenPosition); }
    void FeedPointerMove(Vec2 screenPosition) { FeedTouchMove(kMouseId, screenPosition); }
    /// Lifts every held touch where it is (the window went away, so their releases never arrive).
    void FeedReleaseAll();
    void FeedKey(int key, bool down);
    /// The key code under which a mouse button other than the left one is held (1 left, 2 middle,
    /// 3 right, as SDL numbers them): below every keyboard code, so the two never meet.
    static constexpr int MouseButtonKey(int button) { return -100 - button; }
    /// Sets the runtime's viewport; positions are in its pixels from the bottom-left corner.
    void SetScreenSize(Vec2 size) { runtime_.GetViewport().SetScreenSize(size); }

    // Reading: the state of the current frame.
    /// Held touches and those that went up in this frame, in the order they went down.
    const std::vector<Touch>& Touches() const { return touches_; }
    /// The touch of that id in this frame's list, or null.
    const Touch* FindTouch(int64_t id) const;
    bool PointerPressedThisFrame() const { return pressed_; }
    bool PointerHeld() const { return held_; }
    /// The last held touch went up in this frame.
    bool PointerReleasedThisFrame() const { return released_; }
    /// The touch held longest; with none held, where the last one lifted.
    Vec2 PointerPosition() const { return position_; }
    bool AnyKeyHeld() const { return !keys_.empty() || held_; }
    bool KeyHeld(int key) const { return keys_.count(key) > 0; }
    Vec2 ScreenSize() const { return runtime_.GetViewport().ScreenSize(); }

    /// The tap sees each frame's events from the next sample on (null: none). Not owned.
    void SetTap(InputTap* tap) { tap_ = tap; }
    Runtime& Owner() { return runtime_; }

    void BeginFrame() override;

private:
    using Kind = InputEvent::Kind;
    using Feed = InputEvent;
    Touch* Find(int64_t id);
    InputTap* tap_ = nullptr;
    std::vector<Feed> queue_;
    std::vector<Feed> sampling_;
    std::vector<Touch> touches_;
    std::set<int> keys_;
    Vec2 position_{};
    Runtime& runtime_;
    uint64_t downCount_ = 0;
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
