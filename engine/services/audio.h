#pragma once
// Audio: plays named clips. The app installs a device backend (a mixer on the sound card); tests install a
// recorder; headless runs and --mute keep the null backend, so every call the game makes still runs,
// clip lookups and pitch checks included, without opening a device.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/audio_clip.h"

namespace kv {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Starts one voice of `clip`; `pitch` scales its speed (and so its length). Main thread.
    virtual void Start(std::shared_ptr<const AudioClip> clip, float volume, float pitch) = 0;
};

/// Keeps every sound started, for tests.
class AudioRecorder : public AudioBackend {
public:
    struct Started {
        std::string clip;
        float volume;
        float pitch;
    };
    void Start(std::shared_ptr<const AudioClip> clip, float volume, float pitch) override {
        started.push_back({clip->name, volume, pitch});
    }
    std::vector<Started> started;
};

class Audio {
public:
    /// Adds or replaces the clip of that name. Throws std::invalid_argument for a clip without a name,
    /// samples or a sample rate above 0.
    static void AddClip(AudioClip clip);
    /// Null for an unknown name.
    static std::shared_ptr<const AudioClip> Clip(std::string_view name);
    static size_t ClipCount();

    /// Starts `clip` unless muted. An unknown clip is a warning (once per name) and plays nothing; a pitch
    /// or volume that is not a positive number is taken as 1. Returns whether a voice was started.
    static bool Play(std::string_view clip, float volume = 1, float pitch = 1);
    /// Sounds asked for so far, muted ones included (they still ran every check).
    static unsigned long long Requests();

    static void SetMuted(bool muted);
    static bool Muted();

    /// Null goes back to the null backend. Main thread only.
    static void SetBackend(std::shared_ptr<AudioBackend> backend);
    static AudioBackend* Backend();

    /// Drops the backend, the clips, the mute switch and the counters.
    static void ResetForTests();
};

}  // namespace kv
