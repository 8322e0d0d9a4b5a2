/*
 * Plays the mixer through SDL's default output as stereo 32-bit float. Open publishes the device
 * through Current() before unpausing it, so the first callback already finds its mixer. Start and
 * SetMusic change the mixer on the caller's thread under the device lock, which SDL also holds
 * while its audio thread runs Callback.
 */
#include "engine/platform/sdl_audio_device.h"

#include <SDL2/SDL.h>

namespace kv {

std::shared_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string& error) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 10 ms: a landing sounds with the splash it belongs to
    want.callback = &SdlAudioDevice::Callback;
    // The callback finds the device through Current(), set before the device is unpaused.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL may grant another rate than the 48000 asked for, the one change allowed above, so the
    // mixer gets have.freq.
    std::shared_ptr<SdlAudioDevice> device(new SdlAudioDevice(id, have.freq));
    SDL_PauseAudioDevice(id, 0);
    return device;
}

SdlAudioDevice::SdlAudioDevice(unsigned device, int rate) : device_(device), mixer_(rate) {
    Current() = this;
}

SdlAudioDevice::~SdlAudioDevice() {
    // Closing comes first: it waits for a running callback to finish, so the mixer is not
    // destroyed while being read.
    SDL_CloseAudioDevice(device_);
    Current() = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlAudioDevice*& SdlAudioDevice::Current() {
    static SdlAudioDevice* current = nullptr;
    return current;
}

void SdlAudioDevice::Start(std::shared_ptr<const AudioClip> clip, float volume, float pitch) {
    SDL_LockAudioDevice(device_);
    mixer_.Start(std::move(clip), volume, pitch);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioDevice::SetMusic(std::shared_ptr<const AudioClip> clip, float volume) {
    SDL_LockAudioDevice(device_);
    mixer_.SetMusic(std::move(clip), volume);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioDevice::Callback(void*, unsigned char* stream, int bytes) {
    float* out = reinterpret_cast<float*>(stream);
    // A frame is one float per channel, 8 bytes: 4096 bytes are 512 frames.
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    if (SdlAudioDevice* self = Current()) self->mixer_.Mix(out, frames);
    else SDL_memset(stream, 0, static_cast<size_t>(bytes));
}

}  // namespace kv
