/*
 * Keeps one process-wide set of switches and moves it between memory, a JSON file and the audio
 * and haptics services. Load and Set both replace the shared values first, then call Apply, and
 * Write comes last; that order matters because Apply and Write take no arguments and read the
 * shared values. The single-switch setters copy the current values, change one member and pass the
 * whole set to Set, so the other two switches survive.
 */
#include "engine/services/settings.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/services/audio.h"
#include "engine/services/haptics.h"
#include "engine/services/persistent_data.h"

namespace kv {
namespace {

// A function-local static is built on first call, so the defaults are in place for whichever
// caller comes first.
SettingsValues& Values() {
    static SettingsValues values;
    return values;
}

constexpr const char* kFileName = "settings.json";

}  // namespace

std::filesystem::path Settings::Path() { return PersistentData::Folder() / kFileName; }

const SettingsValues& Settings::Current() { return Values(); }

// The member names here must match those Parse looks up, or the next Load would reject the file
// just written.
std::string Settings::Text(const SettingsValues& v) {
    auto flag = [](bool b) { return b ? "true" : "false"; };
    return std::string("{\n  \"sound\": ") + flag(v.sound) + ",\n  \"music\": " + flag(v.music) +
           ",\n  \"vibration\": " + flag(v.vibration) + "\n}\n";
}

// All three members are required and others are ignored: {"sound": false} alone throws because
// "music" is missing.
SettingsValues Settings::Parse(const std::string& text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) throw std::runtime_error("not JSON");
    if (!j.is_object()) throw std::runtime_error("not a JSON object");
    SettingsValues v;
    auto read = [&](const char* name, bool& into) {
        auto it = j.find(name);
        if (it == j.end()) throw std::runtime_error(std::string("\"") + name + "\" is missing");
        // Nothing is converted, so 1 or "true" in quotes is refused.
        if (!it->is_boolean()) throw std::runtime_error(std::string("\"") + name + "\" is not true or false");
        into = it->get<bool>();
    };
    read("sound", v.sound);
    read("music", v.music);
    read("vibration", v.vibration);
    return v;
}

void Settings::Load() {
    const std::filesystem::path path = Path();
    std::string problem;
    SettingsValues read;
    if (!PersistentData::Exists(path)) {
        problem = "there is none";
    } else {
        try {
            read = Parse(PersistentData::ReadWholeFile(path, FileKind::Settings));
        } catch (const std::exception& e) {
            problem = e.what();
        }
    }
    // One bad member discards the good ones too: a file with sound off and no vibration entry
    // gives all three switches on.
    Values() = problem.empty() ? read : SettingsValues{};
    Apply();
    if (!problem.empty()) {
        Log::Warning("settings: " + path.string() + ": " + problem + "; the defaults are taken and written");
        Write();
    }
}

void Settings::Set(const SettingsValues& values) {
    Values() = values;
    Apply();
    Write();
}

void Settings::SetSound(bool on) {
    SettingsValues v = Values();
    v.sound = on;
    Set(v);
}

void Settings::SetMusic(bool on) {
    SettingsValues v = Values();
    v.music = on;
    Set(v);
}

void Settings::SetVibration(bool on) {
    SettingsValues v = Values();
    v.vibration = on;
    Set(v);
}

void Settings::Apply() {
    Audio::SetEffectsOn(Values().sound);
    Audio::SetMusicOn(Values().music);
    Haptics::SetEnabled(Values().vibration);
}

void Settings::Write() {
    try {
        // Set has already stored and applied the values by now, so catching the failure here
        // leaves the switch working for this run.
        PersistentData::WriteWholeFileAtomically(Path(), Text(Values()));
    } catch (const std::exception& e) {
        Log::Error(std::string("settings: ") + e.what());
    }
}

void Settings::ResetForTests() {
    Values() = SettingsValues{};
    Apply();
}

}  // namespace kv
