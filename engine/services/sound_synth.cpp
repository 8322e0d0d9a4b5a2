/*
 * Mixes tones and filtered noise into one mono buffer whose length is fixed at construction. Tone
 * and Noise each add a layer on top of what is there, shaped by the shared Envelope, and return
 * the object so that calls chain. Layers may sum past 1, because Build rescales a copy to the
 * wanted peak; the buffer itself stays as it was, so more layers can follow a Build.
 */
#include "engine/services/sound_synth.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {
constexpr float kTwoPi = 6.28318530718f;

float Oscillate(Wave wave, float phase) {  // phase in cycles, [0, 1)
    switch (wave) {
        case Wave::Sine: return std::sin(kTwoPi * phase);
        case Wave::Square: return phase < 0.5f ? 1.0f : -1.0f;
        // Starts at its top: phase 0 gives 1, 0.25 gives 0, 0.5 gives -1.
        case Wave::Triangle: return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
        case Wave::Saw: return 2.0f * phase - 1.0f;
    }
    return 0;
}
}  // namespace

// The rate is held to at least 1 because everything later divides by it; negative seconds give an
// empty buffer.
SoundSynth::SoundSynth(float seconds, int sampleRate)
    : rate_(std::max(1, sampleRate)), samples_(static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(rate_)), 0.0f) {}

// Past this the envelope is below e^-10 of its peak: nothing the ear or a float mix would miss.
float SoundSynth::Audible(float attack, float decay) {
    // With no decay the sound holds at full level, so the limit is a time no buffer reaches.
    return decay > 0 ? std::max(0.0f, attack) + 10 * decay : 1e30f;
}

// With attack 0.01 and decay 0.1, t = 0.005 gives 0.5, t = 0.01 gives 1 and t = 0.11 gives e^-1,
// about 0.37.
float SoundSynth::Envelope(float t, float attack, float decay) const {
    if (t < 0) return 0;
    if (attack > 0 && t < attack) return t / attack;
    const float after = t - std::max(0.0f, attack);
    return decay > 0 ? std::exp(-after / decay) : 1.0f;
}

SoundSynth& SoundSynth::Tone(Wave wave, float hzStart, float hzEnd, float gain, float attack, float decay, float start) {
    const float total = static_cast<float>(samples_.size()) / static_cast<float>(rate_) - start;
    // The logarithm below needs both frequencies above zero.
    if (total <= 0 || hzStart <= 0 || hzEnd <= 0) return *this;
    // Equal times cover equal pitch ratios: a glide from 200 to 800 Hz passes 400 Hz halfway. It
    // spans the rest of the buffer, whatever the decay.
    const float ratio = std::log(hzEnd / hzStart);
    const float audible = Audible(attack, decay);
    float phase = 0;
    for (size_t i = static_cast<size_t>(start * static_cast<float>(rate_)); i < samples_.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate_) - start;
        if (t > audible) break;
        const float hz = hzStart * std::exp(ratio * std::min(1.0f, t / total));
        // The phase is accumulated, not computed from hz * t, so a changing frequency bends the
        // wave without jumps.
        phase += hz / static_cast<float>(rate_);
        phase -= std::floor(phase);
        samples_[i] += gain * Envelope(t, attack, decay) * Oscillate(wave, phase);
    }
    return *this;
}

SoundSynth& SoundSynth::Noise(float cutoffHz, float gain, float attack, float decay, float start, uint32_t seed) {
    // Xorshift never leaves a state of zero, so seed 0 is played as seed 1.
    uint32_t state = seed ? seed : 1;
    // The share of the gap to each new white sample that the filter closes: 1000 Hz at 44100 gives
    // about 0.13. Lower cutoffs give smaller steps and duller noise.
    const float a = 1.0f - std::exp(-kTwoPi * std::max(1.0f, cutoffHz) / static_cast<float>(rate_));
    float y = 0;
    const float audible = Audible(attack, decay);
    for (size_t i = static_cast<size_t>(std::max(0.0f, start) * static_cast<float>(rate_)); i < samples_.size(); ++i) {
        // xorshift32: the same noise every run, so a sound never changes between builds.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const float white = static_cast<float>(state) / 2147483648.0f - 1.0f;
        y += a * (white - y);
        const float t = static_cast<float>(i) / static_cast<float>(rate_) - start;
        if (t > audible) break;
        samples_[i] += gain * Envelope(t, attack, decay) * y;
    }
    return *this;
}

AudioClip SoundSynth::Build(std::string name, float peak) const {
    AudioClip clip;
    clip.name = std::move(name);
    clip.sampleRate = rate_;
    clip.samples = samples_;
    float loudest = 0;
    for (float s : clip.samples) loudest = std::max(loudest, std::fabs(s));
    // A silent buffer stays silent instead of dividing by zero.
    const float k = loudest > 0 ? peak / loudest : 0.0f;
    // A 200th of a second: 220 samples at 44100. The ramp below runs from 219/220 down to exactly
    // 0 on the last sample; a clip shorter than that fades over its whole length.
    const size_t fade = std::min(clip.samples.size(), static_cast<size_t>(rate_ / 200));
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        float s = clip.samples[i] * k;
        const size_t left = clip.samples.size() - i;
        if (left <= fade) s *= static_cast<float>(left - 1) / static_cast<float>(fade);
        clip.samples[i] = s;
    }
    return clip;
}

}  // namespace kv
