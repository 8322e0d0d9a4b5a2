#pragma once
// The application's persistent data folder and whole-file access to it. The desktop app points the folder
// at its preferences path; tests and autoplay point it at a temporary folder.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/file_reader.h"

namespace kv {

class PersistentData {
public:
    /// Created when missing; a failure to create it is logged, not thrown (file operations then fail).
    // Until SetFolder: $XDG_DATA_HOME/<name>, else ~/.local/share/<name>, the name given below.
    static std::filesystem::path Folder();
    /// The name of the default folder, the game's own ("Korvessa"); set before the folder is first used.
    static void SetApplicationName(std::string name);
    /// An empty path goes back to the default folder.
    static void SetFolder(const std::filesystem::path& folder);

    /// The file's bytes (kv::ReadWholeFile); throws FileReadError naming the file and the system's reason.
    static std::string ReadWholeFile(const std::filesystem::path& file, FileKind kind = FileKind::Save);
    /// All or nothing, even across a crash; throws std::runtime_error naming the file, target untouched.
    /// A symbolic link is followed and its file replaced (the link stays); anything at the path, or where
    /// it links, that is not a regular file (a folder, a FIFO, a device) is refused and left as it is.
    // A temporary file in the folder of the file written, flushed to disk, renamed over it.
    static void WriteWholeFileAtomically(const std::filesystem::path& file, std::string_view text);
    /// The file a write of `file` replaces: `file`, or where its symbolic links lead. Throws
    /// std::runtime_error naming `file` when that is something other than a regular file or nothing.
    static std::filesystem::path WriteTarget(const std::filesystem::path& file);
    /// Removes the temporary files that writers of `file` killed mid-write left behind (those of processes
    /// no longer running); returns how many. Never throws.
    static int RemoveStaleTemporaries(const std::filesystem::path& file);
    /// False also when the path cannot be examined.
    static bool Exists(const std::filesystem::path& path);
    /// Called after every successful WriteWholeFileAtomically: the platform's step that makes a written
    /// file outlive the program where the folder itself does not (a browser page's storage). Null: none.
    static void SetStoreHook(void (*hook)());
};

}  // namespace kv
