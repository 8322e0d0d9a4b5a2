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

void AudioSource::OnEnable() {
    if (playOnEnable) Play();
}

}  // namespace kv
