/*
 * Keeps the clips, the backend, the mute switch and the request count in one static state shared
 * by the Audio calls. Play finds the clip by name, corrects volume and pitch, and passes both with
 * the shared clip to the backend. No lock guards the state.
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
    unsigned long long requests = 0;
};

AudioState& State() {
    static AudioState state;
    return state;
}

// Turns NaN, infinities, zero and negatives into 1: -0.5 gives 1, while 0.25 stays 0.25.
float Positive(float v) { return std::isfinite(v) && v > 0 ? v : 1.0f; }
}  // namespace

void Audio::AddClip(AudioClip clip) {
    if (clip.name.empty()) throw std::invalid_argument("audio clip without a name");
    if (clip.samples.empty() || clip.sampleRate <= 0) {
        throw std::invalid_argument("audio clip '" + clip.name + "' has no samples or no sample rate");
    }
    // Copied first: the next line moves the clip, name and all, so clip.name could not serve as
    // the key.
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
    if (it == s.clips.end()) {
        if (s.warned.find(clip) == s.warned.end()) {
            s.warned.emplace(clip);
            Log::Warning("audio: no sound named '" + std::string(clip) + "'");
        }
        return false;
    }
    // Checked after the lookup, so a muted or headless run still warns about unknown names.
    if (s.muted || !s.backend) return false;
    s.backend->Start(it->second, Positive(volume), Positive(pitch));
    return true;
}

unsigned long long Audio::Requests() { return State().requests; }

void Audio::SetMuted(bool muted) { State().muted = muted; }
bool Audio::Muted() { return State().muted; }

void Audio::SetBackend(std::shared_ptr<AudioBackend> backend) { State().backend = std::move(backend); }
AudioBackend* Audio::Backend() { return State().backend.get(); }

void Audio::ResetForTests() { State() = AudioState{}; }

}  // namespace kv
