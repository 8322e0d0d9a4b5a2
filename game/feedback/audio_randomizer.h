#pragma once
// AudioRandomizer: a new random pitch for the sound on its object each time the object is switched on,
// before its play-on-enable sound starts.

#include "engine/core/component.h"
#include "engine/math/vec2.h"
#include "engine/services/audio_source.h"
#include "game/libraries/pool/played_enabling.h"

namespace GameCore {

class AudioRandomizer : public kv::Component, public PlayedEnabling {
    KV_COMPONENT(AudioRandomizer)
public:
    static void Describe(kv::Schema<AudioRandomizer>& s) { s.Field("randomVector", &AudioRandomizer::randomVector); }

    void OnCreate() override;
    void OnEnable() override;
    void PlayEnabling() override { OnEnable(); }

    /// The pitch range: x the lowest, y the highest.
    kv::Vec2 PitchRange() const { return randomVector; }

private:
    kv::Vec2 randomVector{1, 1};
    kv::Ref<kv::AudioSource> audioSource;
};

}  // namespace GameCore
