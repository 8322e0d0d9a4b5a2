#include "engine/input/input_system.h"

namespace kv {

InputSystem::InputSystem(Runtime& runtime) : runtime_(runtime) {}

void InputSystem::FeedPointerDown(Vec2 p) { queue_.push_back({Kind::Down, p, 0}); }
void InputSystem::FeedPointerUp(Vec2 p) { queue_.push_back({Kind::Up, p, 0}); }
void InputSystem::FeedPointerMove(Vec2 p) { queue_.push_back({Kind::Move, p, 0}); }
void InputSystem::FeedKey(int key, bool down) { queue_.push_back({down ? Kind::KeyDown : Kind::KeyUp, {}, key}); }

void InputSystem::BeginFrame() {
    pressed_ = false;
    released_ = false;
    sampling_.clear();
    sampling_.swap(queue_);
    // A tap that goes down and up within one frame reads as pressed and released in that frame.
    for (const Feed& f : sampling_) {
        switch (f.kind) {
            case Kind::Down:
                position_ = f.position;
                if (!held_) pressed_ = true;
                held_ = true;
                break;
            case Kind::Up:
                position_ = f.position;
                if (held_) released_ = true;
                held_ = false;
                break;
            case Kind::Move:
                position_ = f.position;
                break;
            case Kind::KeyDown:
                keys_.insert(f.key);
                break;
            case Kind::KeyUp:
                keys_.erase(f.key);
                break;
        }
    }
    sampling_.clear();
}

InputSystem& Input::System() { return Runtime::Current().GetService<InputSystem>(); }
bool Input::GetPointerDown() { return System().PointerPressedThisFrame(); }
bool Input::GetPointer() { return System().PointerHeld(); }
bool Input::GetPointerUp() { return System().PointerReleasedThisFrame(); }
Vec2 Input::PointerPosition() { return System().PointerPosition(); }
bool Input::AnyKey() { return System().AnyKeyHeld(); }
Vec2 Input::ScreenSize() { return Viewport::CurrentScreenSize(); }

}  // namespace kv
