#pragma once
// AudioSource: a sound on an object. With playOnEnable it plays each time its object is switched on, so
// pooled objects (cannon balls, explosions, texts) sound on every reuse. Components that set its pitch
// when enabled (a pitch randomizer) come before it on the object.

#include <string>

#include "engine/core/component.h"

namespace kv {

class AudioSource : public Component {
    KV_COMPONENT(AudioSource)
public:
    static void Describe(Schema<AudioSource>& s);

    /// The name of a clip given to Audio::AddClip.
    std::string clip;
    float volume = 1;
    float pitch = 1;
    bool playOnEnable = false;

    float Pitch() const { return pitch; }
    void SetPitch(float p) { pitch = p; }
    void Play();

    void OnEnable() override;
};

}  // namespace kv
