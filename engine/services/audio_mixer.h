#pragma once
// AudioMixer: sums the voices that are playing into interleaved stereo float frames. A fixed set of
// voices: when all are busy the oldest is replaced, so a broadside of a hundred guns costs no more than
// a few. Not thread-safe: the device backend locks around it.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/services/audio_clip.h"

namespace kv {

class AudioMixer {
public:
    static constexpr int kVoices = 24;

    explicit AudioMixer(int outputRate = 48000) : outputRate_(outputRate) {}

    void Start(std::shared_ptr<const AudioClip> clip, float volume, float pitch);
    /// Writes `frames` stereo frames (2 x frames floats), each within [-1, 1]; silence when idle.
    void Mix(float* out, int frames);
    int Playing() const;
    /// Loops `clip` under the voices; see AudioBackend::SetMusic.
    void SetMusic(std::shared_ptr<const AudioClip> clip, float volume);
    /// The whole mix is scaled by this before limiting.
    void SetMasterVolume(float v) { master_ = v; }

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double position = 0;  // in clip samples
        double step = 1;      // clip samples per output frame
        float gain = 0;
        uint64_t order = 0;
    };
    struct Music {
        std::shared_ptr<const AudioClip> clip;
        double position = 0;
        double step = 1;
        float gain = 0;    // now
        float target = 0;  // gliding toward
    };
    std::array<Voice, kVoices> voices_;
    Music music_;
    int outputRate_;
    float master_ = 0.7f;
    uint64_t started_ = 0;
};

}  // namespace kv
