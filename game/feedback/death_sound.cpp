/*
 * Listens for the health's death while enabled and plays the sound; either reference may be left
 * empty, giving silence.
 */
#include "game/feedback/death_sound.h"
#include "engine/core/placement.h"

namespace GameCore::FX {

void DeathSound::OnEnable() {
    if (health) health->onDeath.Subscribe(this, &DeathSound::Play);
}

void DeathSound::OnDisable() {
    if (health) health->onDeath.Unsubscribe(this, &DeathSound::Play);
}

void DeathSound::Play() {
    if (sound) sound->Play();
}

}  // namespace GameCore::FX
