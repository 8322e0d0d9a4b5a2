#pragma once
// SdlAudioDevice: the desktop sound card. A mixer fed by the game on the main thread and drained by
// SDL's audio thread; the two meet only under the device lock.

#include <memory>
#include <string>

#include "engine/services/audio.h"
#include "engine/services/audio_mixer.h"

namespace kv {

class SdlAudioDevice : public AudioBackend {
public:
    /// Opens the default output device; null (and `error` set) when there is none, so the caller keeps
    /// the null backend and the game plays on in silence.
    static std::shared_ptr<SdlAudioDevice> Open(std::string& error);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void Start(std::shared_ptr<const AudioClip> clip, float volume, float pitch) override;
    void SetMusic(std::shared_ptr<const AudioClip> clip, float volume) override;

private:
    SdlAudioDevice(unsigned device, int rate);
    static void Callback(void* unused, unsigned char* stream, int bytes);
    // The one open device, for the callback; only one is ever opened.
    static SdlAudioDevice*& Current();

    unsigned device_;
    AudioMixer mixer_;
};

}  // namespace kv
