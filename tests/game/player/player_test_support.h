#pragma once
// The player ship's test bench: a screen with a full-screen joystick, and a ship carrying the input
// handler, the forward probe and the movement, with a model child that leans.

#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/ui/joystick.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "game/player/player_collision.h"
#include "game/player/player_input_handler.h"
#include "game/player/player_movement.h"
#include "tests/support/test_world.h"

namespace player_test {

struct Bench {
    explicit Bench(double frameSeconds) : w(frameSeconds) {
        kv::SceneObject& canvas = w.Create("Canvas");
        canvas.AddComponent<kv::Canvas>();
        canvas.AddComponent<kv::UiRect>();
        kv::SceneObject& pad = w.Create("Joystick", &canvas.Place());
        kv::UiRect& rect = pad.AddComponent<kv::UiRect>();
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        rect.size = {0, 0};
        joystick = &pad.AddComponent<kv::Joystick>();
    }

    /// The ship at the origin facing +z; the handler first, since the movement finds it at creation.
    void AddShip() {
        ship = &w.Create("Ship");
        handler = &ship->AddComponent<PlayerInputHandler>();
        collision = &ship->AddComponent<GameCore::Movement::PlayerCollision>();
        movement = &ship->AddComponent<GameCore::Movement::PlayerMovement>();
        model = &w.Create("Model", &ship->Place());
        movement->shipModel = model;
    }

    void Tap(kv::Vec2 at) {
        input.FeedPointerDown(at);
        input.FeedPointerUp(at);
    }

    kv::test::TestWorld w;
    kv::InputSystem& input = w.runtime.GetService<kv::InputSystem>();
    kv::Joystick* joystick = nullptr;
    kv::SceneObject* ship = nullptr;
    kv::SceneObject* model = nullptr;
    PlayerInputHandler* handler = nullptr;
    GameCore::Movement::PlayerCollision* collision = nullptr;
    GameCore::Movement::PlayerMovement* movement = nullptr;
};

}  // namespace player_test
