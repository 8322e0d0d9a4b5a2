/*
 * Draws a pitch between randomVector.x and randomVector.y at every enable; an object without an
 * AudioSource is left alone.
 */
#include "game/feedback/audio_randomizer.h"
#include "engine/core/placement.h"

#include "engine/core/scene_object.h"
#include "engine/math/random.h"

namespace GameCore {

void AudioRandomizer::OnCreate() { audioSource = Owner().GetComponent<kv::AudioSource>(); }

void AudioRandomizer::OnEnable() {
    if (audioSource) audioSource->SetPitch(kv::Random::Range(randomVector.x, randomVector.y));
}

}  // namespace GameCore
