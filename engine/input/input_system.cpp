/*
 * Turns fed touch, mouse and key events into one input state per frame. The Feed methods only
 * append to queue_; BeginFrame takes that queue, lets the tap see or change it, then replays the
 * events in order onto touches_ and keys_ and derives the primary pointer from the result. The
 * pointer and key readers, static ones included, therefore show the state as of the last
 * BeginFrame, however many events were fed since.
 */
#include "engine/input/input_system.h"

#include <algorithm>

namespace kv {

InputSystem::InputSystem(Runtime& runtime) : runtime_(runtime) {}

void InputSystem::FeedTouchDown(int64_t id, Vec2 p) { queue_.push_back({Kind::Down, p, id}); }
void InputSystem::FeedTouchUp(int64_t id, Vec2 p) { queue_.push_back({Kind::Up, p, id}); }
void InputSystem::FeedTouchMove(int64_t id, Vec2 p) { queue_.push_back({Kind::Move, p, id}); }
void InputSystem::FeedReleaseAll() { queue_.push_back({Kind::ReleaseAll, {}, 0}); }
void InputSystem::FeedKey(int key, bool down) { queue_.push_back({down ? Kind::KeyDown : Kind::KeyUp, {}, key}); }

// The result points into touches_, so it holds only until a touch is added, erased or sorted.
Touch* InputSystem::Find(int64_t id) {
    for (Touch& t : touches_) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

const Touch* InputSystem::FindTouch(int64_t id) const {
    for (const Touch& t : touches_) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

void InputSystem::BeginFrame() {
    // Touches that lifted last frame are gone; the others start the frame neither pressed nor released.
    std::erase_if(touches_, [](const Touch& t) { return !t.held; });
    for (Touch& t : touches_) t.pressed = t.released = false;
    // With no touch held and nothing lifted, the pointer stays where it was.
    Vec2 lastLift = position_;
    size_t heldCount = 0;
    for (const Touch& t : touches_) heldCount += t.held ? 1 : 0;
    released_ = false;
    sampling_.clear();
    // Events fed from here on, even by the tap through the input it is handed, land in the emptied
    // queue_ and wait for the next frame.
    sampling_.swap(queue_);
    if (tap_) tap_->Sampling(*this, sampling_);
    // A tap that goes down and up within one frame reads as pressed and released in that frame.
    for (const Feed& f : sampling_) {
        switch (f.kind) {
            case Kind::Down: {
                Touch* t = Find(f.id);
                if (!t) {
                    // Added as not held, so the press branch below handles a new finger and a
                    // re-pressed one alike.
                    touches_.push_back({f.id, f.position, false, false, false, 0});
                    t = &touches_.back();
                }
                // A second Down for a touch already held only moves it: no new press, no new place
                // in the order.
                if (!t->held) {
                    t->pressed = true;
                    t->downOrder = ++downCount_;
                    ++heldCount;
                }
                t->held = true;
                t->position = f.position;
                break;
            }
            case Kind::Up:
                // An Up for an unknown or already lifted touch is ignored, so heldCount drops once
                // per lift and cannot wrap below zero.
                if (Touch* t = Find(f.id); t && t->held) {
                    t->held = false;
                    t->released = true;
                    t->position = f.position;
                    lastLift = f.position;
                    // The screen is left alone once the last touch lifts.
                    if (--heldCount == 0) released_ = true;
                }
                break;
            case Kind::Move:
                if (Touch* t = Find(f.id)) t->position = f.position;
                else if (f.id == kMouseId) lastLift = f.position;  // a hovering mouse still moves the pointer
                break;
            case Kind::ReleaseAll:
                for (Touch& t : touches_) {
                    if (!t.held) continue;
                    t.held = false;
                    t.released = true;
                    lastLift = t.position;
                    released_ = true;
                }
                heldCount = 0;
                break;
            case Kind::KeyDown: keys_.insert(static_cast<int>(f.id)); break;
            case Kind::KeyUp: keys_.erase(static_cast<int>(f.id)); break;
        }
    }
    sampling_.clear();
    // Re-pressed within the frame: ordered as a new press.
    std::stable_sort(touches_.begin(), touches_.end(),
                     [](const Touch& a, const Touch& b) { return a.downOrder < b.downOrder; });

    pressed_ = false;
    held_ = false;
    // The list is sorted by press, so the first held touch is the one held longest. If A (1) and B
    // (2) are down and A lifts and presses again as 3, B is primary.
    const Touch* longest = nullptr;
    for (const Touch& t : touches_) {
        pressed_ = pressed_ || t.pressed;
        if (t.held && !longest) longest = &t;
        held_ = held_ || t.held;
    }
    position_ = longest ? longest->position : lastLift;
}

InputSystem& Input::System() { return Runtime::Current().GetService<InputSystem>(); }
bool Input::GetPointerDown() { return System().PointerPressedThisFrame(); }
bool Input::GetPointer() { return System().PointerHeld(); }
bool Input::GetPointerUp() { return System().PointerReleasedThisFrame(); }
Vec2 Input::PointerPosition() { return System().PointerPosition(); }
bool Input::AnyKey() { return System().AnyKeyHeld(); }
Vec2 Input::ScreenSize() { return Viewport::CurrentScreenSize(); }

}  // namespace kv
