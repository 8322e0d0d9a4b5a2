#include "engine/services/audio_source.h"

#include "engine/services/audio.h"

namespace kv {

void AudioSource::Describe(Schema<AudioSource>& s) {
    s.Field("clip", &AudioSource::clip);
    s.Field("volume", &AudioSource::volume);
    s.Field("pitch", &AudioSource::pitch);
    s.Field("playOnEnable", &AudioSource::playOnEnable);
}

void AudioSource::Play() { Audio::Play(clip, volume, pitch); }

// Most sources wait with nothing to play: they sit out the late update until switched on again.
void AudioSource::OnEnable() {
    pending_ = playOnEnable;
    SetPassIdle(!pending_);
}

void AudioSource::OnDisable() {
    pending_ = false;
    SetPassIdle(true);
}

void AudioSource::OnLateUpdate() {
    if (!pending_) return;
    pending_ = false;
    SetPassIdle(true);
    Play();
}

}  // namespace kv
