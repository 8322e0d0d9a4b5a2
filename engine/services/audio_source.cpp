/*
 * Defers the sound of an enabled object to its late update: OnEnable sets pending_, OnDisable
 * cancels it, and OnLateUpdate plays once.
 */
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

void AudioSource::OnEnable() { pending_ = playOnEnable; }

void AudioSource::OnDisable() { pending_ = false; }

void AudioSource::OnLateUpdate() {
    if (!pending_) return;
    // Cleared so that later frames stay silent until the next enable.
    pending_ = false;
    Play();
}

}  // namespace kv
