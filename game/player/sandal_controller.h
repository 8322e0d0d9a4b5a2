#pragma once
// Plays the small boat's animation at a rate that follows the ship's speed, and idles it when still.

#include <string_view>

#include "engine/core/component.h"
#include "engine/render/animator.h"
#include "game/player/player_movement.h"

class SandalController : public kv::Component {
    KV_COMPONENT(SandalController)
public:
    static void Describe(kv::Schema<SandalController>& s);

    /// The animator parameter that tells the boat is standing still.
    static constexpr std::string_view isIdle = "isIdle";

    kv::Ref<kv::Animator> animator;
    float animationSpeed = 2;
    kv::Ref<GameCore::Movement::PlayerMovement> playerMovement;

    void OnUpdate() override;

private:
    float moveAmount = 0;
};
