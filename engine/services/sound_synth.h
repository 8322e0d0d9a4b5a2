#pragma once
// SoundSynth: builds short sound effects from tones and filtered noise, each with its own attack and
// decay, so the game makes its sounds at start-up instead of shipping recordings.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/services/audio_clip.h"

namespace kv {

enum class Wave { Sine, Square, Triangle, Saw };

class SoundSynth {
public:
    explicit SoundSynth(float seconds, int sampleRate = 44100);

    /// A tone gliding from `hzStart` to `hzEnd` (exponentially), rising over `attack` seconds and then
    /// decaying by e every `decay` seconds, beginning `start` seconds in.
    SoundSynth& Tone(Wave wave, float hzStart, float hzEnd, float gain, float attack, float decay, float start = 0);
    /// White noise through a one-pole low-pass at `cutoffHz`, with the same envelope as Tone.
    SoundSynth& Noise(float cutoffHz, float gain, float attack, float decay, float start = 0, uint32_t seed = 1);

    /// The clip, scaled so that its loudest sample is `peak`, with a few milliseconds of fade at the end
    /// so that it never stops with a click.
    AudioClip Build(std::string name, float peak = 0.9f) const;

    int SampleRate() const { return rate_; }

private:
    static float Audible(float attack, float decay);
    float Envelope(float t, float attack, float decay) const;
    int rate_;
    std::vector<float> samples_;
};

}  // namespace kv
