/*
 * Resamples one-shot voices and one looping music clip to the output rate and sums them into
 * stereo. Start and SetMusic only set up state; Mix advances the positions, glides the music gain
 * and frees ended voices. A voice is free exactly when its clip is null.
 */
#include "engine/services/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace kv {

void AudioMixer::Start(std::shared_ptr<const AudioClip> clip, float volume, float pitch) {
    if (!clip || clip->samples.empty() || clip->sampleRate <= 0 || outputRate_ <= 0) return;
    Voice* slot = &voices_[0];
    for (Voice& v : voices_) {
        if (!v.clip) {
            slot = &v;
            break;
        }
        // The lowest order is the oldest start; this choice stands only if the loop finds no free
        // voice.
        if (v.order < slot->order) slot = &v;
    }
    slot->clip = std::move(clip);
    slot->position = 0;
    // A 44100 Hz clip at pitch 2 on a 48000 Hz output advances 1.8375 samples per frame.
    slot->step = static_cast<double>(pitch) * slot->clip->sampleRate / outputRate_;
    slot->gain = volume;
    slot->order = ++started_;
}

void AudioMixer::SetMusic(std::shared_ptr<const AudioClip> clip, float volume) {
    if (!clip || clip->samples.empty() || clip->sampleRate <= 0 || outputRate_ <= 0) {
        music_ = Music{};
        return;
    }
    // Compares pointers, not names: a clip added again under the same name starts over, rising
    // from silence.
    if (clip != music_.clip) {
        music_.clip = std::move(clip);
        music_.position = 0;
        music_.gain = 0;
        music_.step = static_cast<double>(music_.clip->sampleRate) / outputRate_;
    }
    music_.target = volume;
}

void AudioMixer::Mix(float* out, int frames) {
    for (int i = 0; i < frames * 2; ++i) out[i] = 0;
    if (music_.clip) {
        const std::vector<float>& s = music_.clip->samples;
        const double size = static_cast<double>(s.size());
        // A change of volume glides over about a fifth of a second.
        const float glide = 5.0f / static_cast<float>(outputRate_);
        for (int f = 0; f < frames; ++f) {
            // At 48000 Hz a change of 0.5 takes 4800 frames; min and max stop the gain from
            // overshooting.
            if (music_.gain < music_.target) music_.gain = std::min(music_.target, music_.gain + glide);
            else if (music_.gain > music_.target) music_.gain = std::max(music_.target, music_.gain - glide);
            const size_t i = static_cast<size_t>(music_.position);
            const float frac = static_cast<float>(music_.position - static_cast<double>(i));
            const float a = s[i];
            // The last sample blends into the first, so the loop has no gap at its seam.
            const float b = s[i + 1 < s.size() ? i + 1 : 0];
            const float x = (a + (b - a) * frac) * music_.gain;
            out[2 * f] += x;
            out[2 * f + 1] += x;
            music_.position += music_.step;
            // Subtracting the size keeps the fraction past the end, so the loop does not drift.
            if (music_.position >= size) music_.position -= size;
        }
    }
    for (Voice& v : voices_) {
        if (!v.clip) continue;
        const std::vector<float>& s = v.clip->samples;
        // Start refuses empty clips, so size() - 1 cannot wrap around.
        const double last = static_cast<double>(s.size() - 1);
        for (int f = 0; f < frames; ++f) {
            if (v.position > last) break;
            const size_t i = static_cast<size_t>(v.position);
            const float frac = static_cast<float>(v.position - static_cast<double>(i));
            const float a = s[i];
            const float b = i + 1 < s.size() ? s[i + 1] : 0.0f;
            const float x = (a + (b - a) * frac) * v.gain;
            out[2 * f] += x;
            out[2 * f + 1] += x;
            v.position += v.step;
        }
        if (v.position > last) v.clip.reset();
    }
    // Many voices at once would clip hard; a soft knee keeps loud broadsides round.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::tanh(out[i] * master_);
}

int AudioMixer::Playing() const {
    int n = 0;
    for (const Voice& v : voices_) n += v.clip ? 1 : 0;
    return n;
}

}  // namespace kv
