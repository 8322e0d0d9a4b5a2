#pragma once
// DeathSound: plays a sound when a ship's health dies (the sinking's explosion).

#include "engine/core/component.h"
#include "engine/services/audio_source.h"
#include "game/combat/health.h"

namespace GameCore::FX {

class DeathSound : public kv::Component {
    KV_COMPONENT(DeathSound)
public:
    static void Describe(kv::Schema<DeathSound>& s) {
        s.Field("health", &DeathSound::health);
        s.Field("sound", &DeathSound::sound);
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    void Play();

    kv::Ref<GameCore::Combat::Health> health;
    kv::Ref<kv::AudioSource> sound;
};

}  // namespace GameCore::FX
