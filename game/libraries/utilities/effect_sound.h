#pragma once
// The sound of an effect is an AudioSource authored on the effect's own object, so an effect that is
// played from code (a blast, an impact, a pickup's flash) sounds with it and a silent one stays silent.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/services/audio_source.h"

namespace GameCore {

inline void PlayEffectSound(const kv::Component& effect) {
    if (auto* sound = effect.Owner().GetComponent<kv::AudioSource>()) sound->Play();
}

}  // namespace GameCore
