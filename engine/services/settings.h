#pragma once
// Settings: the player's switches (sound, music, vibration), kept in their own small file beside the save,
// `settings.json` in the persistent data folder, never in the save record. Read leniently: a missing,
// unreadable or broken file gives the defaults with one warning and is written again whole. Every change
// is applied at once (to Audio and Haptics) and written.
//
//   Settings::Load();                      // at start-up, once the data folder is set
//   Settings::SetMusic(false);             // the music falls silent and the file is rewritten
//   if (Settings::Current().vibration) ...

#include <filesystem>
#include <string>

namespace kv {

struct SettingsValues {
    bool sound = true;
    bool music = true;
    bool vibration = true;

    bool operator==(const SettingsValues&) const = default;
};

class Settings {
public:
    /// Reads `settings.json` from PersistentData::Folder() and applies it; see above for bad files.
    static void Load();
    static const SettingsValues& Current();
    static std::filesystem::path Path();

    /// Each applies and writes the file (a failed write is logged; the switch still holds).
    static void SetSound(bool on);
    static void SetMusic(bool on);
    static void SetVibration(bool on);
    static void Set(const SettingsValues& values);

    /// The file's text for these values (one member a line, in this order).
    static std::string Text(const SettingsValues& values);
    /// Parses a file's text; throws std::runtime_error naming the member that is wrong.
    static SettingsValues Parse(const std::string& text);

    /// Back to the defaults, applied, without touching any file.
    static void ResetForTests();

private:
    static void Apply();
    static void Write();
};

}  // namespace kv
