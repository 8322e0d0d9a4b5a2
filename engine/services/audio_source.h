#pragma once
// AudioSource: a sound on an object. With playOnEnable it plays each time its object is switched on, so
// pooled objects (cannon balls, explosions, texts) sound on every reuse. The sound starts after the
// frame's updates, and only if the object is still on then: a pool filling itself switches each copy on
// and straight off again, and that must not sound; a pitch set when enabled is the one heard.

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
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    bool pending_ = false;
};

}  // namespace kv
