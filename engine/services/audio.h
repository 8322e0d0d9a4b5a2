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
    /// Loops `clip` under the effects at `volume`; a new clip starts from its beginning, the same clip
    /// only moves to the new volume (gliding, never a click); null stops the music. Main thread.
    virtual void SetMusic(std::shared_ptr<const AudioClip> clip, float volume) {
        (void)clip;
        (void)volume;
    }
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
    void SetMusic(std::shared_ptr<const AudioClip> clip, float volume) override {
        music = clip ? clip->name : std::string();
        musicVolume = volume;
    }
    std::vector<Started> started;
    std::string music;  // the looping clip, empty when none
    float musicVolume = 0;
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
    /// The player's switches: effects off plays no effect (Play returns false), music off holds the
    /// music at silence. Both on at start.
    static void SetEffectsOn(bool on);
    static bool EffectsOn();
    static void SetMusicOn(bool on);
    static bool MusicOn();

    /// Loops the clip of that name as music at `volume` (an unknown name warns once and plays none).
    static void PlayMusic(std::string_view clip, float volume);
    /// Ducked music plays at a third of its volume (while the game is paused).
    static void SetMusicDucked(bool ducked);
    static bool MusicDucked();
    /// The music's clip name (empty when none) and the volume the backend was last given.
    static std::string MusicClip();
    static float MusicVolume();

    /// Null goes back to the null backend; a new backend takes up the music where it stands. Main thread.
    static void SetBackend(std::shared_ptr<AudioBackend> backend);
    static AudioBackend* Backend();

    /// Drops the backend, the clips, the mute switch and the counters.
    static void ResetForTests();
};

}  // namespace kv
