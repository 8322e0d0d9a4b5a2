/*
 * Keeps one process-wide state of clips, switches and music, and passes on to the backend what
 * should sound. An effect goes straight from Play to the backend and is not remembered. Music is:
 * its setters change the state and then call SendMusic, which works out the volume afresh. The
 * state has no lock of its own.
 */
#include "engine/services/audio.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "engine/core/log.h"

namespace kv {

namespace {
struct AudioState {
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips;
    std::set<std::string, std::less<>> warned;
    std::shared_ptr<AudioBackend> backend;
    bool muted = false;
    bool effectsOn = true;
    bool musicOn = true;
    bool ducked = false;
    std::shared_ptr<const AudioClip> music;
    float musicLevel = 0;   // as asked for
    float musicVolume = 0;  // as given to the backend
    unsigned long long requests = 0;
};

AudioState& State() {
    static AudioState state;
    return state;
}

// Zero, negative, infinite and NaN values all become 1, so an effect asked for at volume 0 plays
// at 1.
float Positive(float v) { return std::isfinite(v) && v > 0 ? v : 1.0f; }

constexpr float kDuckedShare = 1.0f / 3.0f;

void SendMusic() {
    AudioState& s = State();
    // A level of 0.6 gives 0.2 while ducked and 0 while muted. The clip is still sent at volume 0,
    // because a null clip would stop the music instead of silencing it.
    s.musicVolume = !s.music || !s.musicOn || s.muted ? 0.0f : s.musicLevel * (s.ducked ? kDuckedShare : 1.0f);
    if (s.backend) s.backend->SetMusic(s.music, s.musicVolume);
}

void WarnOnce(std::string_view clip) {
    AudioState& s = State();
    if (s.warned.find(clip) != s.warned.end()) return;
    s.warned.emplace(clip);
    Log::Warning("audio: no sound named '" + std::string(clip) + "'");
}
}  // namespace

void Audio::AddClip(AudioClip clip) {
    if (clip.name.empty()) throw std::invalid_argument("audio clip without a name");
    if (clip.samples.empty() || clip.sampleRate <= 0) {
        throw std::invalid_argument("audio clip '" + clip.name + "' has no samples or no sample rate");
    }
    // Copied first: the right side of the assignment is evaluated before the index, when clip.name
    // has already been moved from.
    std::string name = clip.name;
    State().clips[name] = std::make_shared<const AudioClip>(std::move(clip));
}

std::shared_ptr<const AudioClip> Audio::Clip(std::string_view name) {
    auto& clips = State().clips;
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : it->second;
}

size_t Audio::ClipCount() { return State().clips.size(); }

bool Audio::Play(std::string_view clip, float volume, float pitch) {
    AudioState& s = State();
    ++s.requests;
    auto it = s.clips.find(clip);
    // The lookup comes before the switches, so a wrong name is reported in muted runs too.
    if (it == s.clips.end()) {
        WarnOnce(clip);
        return false;
    }
    if (s.muted || !s.effectsOn || !s.backend) return false;
    s.backend->Start(it->second, Positive(volume), Positive(pitch));
    return true;
}

unsigned long long Audio::Requests() { return State().requests; }

void Audio::SetMuted(bool muted) {
    State().muted = muted;
    SendMusic();
}
bool Audio::Muted() { return State().muted; }

void Audio::SetEffectsOn(bool on) { State().effectsOn = on; }
bool Audio::EffectsOn() { return State().effectsOn; }

void Audio::SetMusicOn(bool on) {
    State().musicOn = on;
    SendMusic();
}
bool Audio::MusicOn() { return State().musicOn; }

void Audio::PlayMusic(std::string_view clip, float volume) {
    AudioState& s = State();
    auto it = s.clips.find(clip);
    if (it == s.clips.end()) {
        WarnOnce(clip);
        return;
    }
    s.music = it->second;
    // Unlike in Play, a volume that is not positive means silence here, not 1.
    s.musicLevel = std::isfinite(volume) && volume > 0 ? volume : 0.0f;
    SendMusic();
}

void Audio::SetMusicDucked(bool ducked) {
    // Repeating the same value, say every frame, does not reach the backend.
    if (State().ducked == ducked) return;
    State().ducked = ducked;
    SendMusic();
}
bool Audio::MusicDucked() { return State().ducked; }

std::string Audio::MusicClip() { return State().music ? State().music->name : std::string(); }
float Audio::MusicVolume() { return State().musicVolume; }

void Audio::SetBackend(std::shared_ptr<AudioBackend> backend) {
    State().backend = std::move(backend);
    // The clip and its current volume are sent again, since a new backend knows nothing of earlier
    // calls.
    if (State().music) SendMusic();
}
AudioBackend* Audio::Backend() { return State().backend.get(); }

void Audio::ResetForTests() { State() = AudioState{}; }

}  // namespace kv
