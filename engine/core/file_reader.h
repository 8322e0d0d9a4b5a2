#pragma once
// The one way the game and its tools read a file whole. It opens without waiting (a FIFO in a file's place
// would block for ever), refuses anything but a regular file, and refuses a file larger than its kind may
// be before reading a byte of it, so that a wrong path (/dev/zero, a huge file) costs nothing.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kv {

/// What a file is; each kind has its own size limit (docs/data-format.md lists them).
enum class FileKind { Save, Settings, Data, NavBake, Image, Mesh, Font, Replay };

/// The kind of a file under assets/, by its name: ".nav" a navigation file, ".png" a sprite file, ".obj" a
/// mesh file, anything else a data file.
FileKind AssetFileKind(const std::filesystem::path& file);

/// The most bytes a file of `kind` may hold.
size_t FileSizeLimit(FileKind kind);
/// "save file", "data file", ... as a message names the kind.
const char* FileKindName(FileKind kind);

/// A file that could not be read: what() is "cannot read FILE: REASON".
class FileReadError : public std::runtime_error {
public:
    enum class Why { Missing, Denied, Folder, NotRegular, TooLarge, Other };
    FileReadError(const std::filesystem::path& file, Why why, const std::string& reason);
    Why Cause() const { return why_; }
    /// The reason alone ("Permission denied", "is a folder", ...).
    const std::string& Reason() const { return reason_; }

private:
    Why why_;
    std::string reason_;
};

/// Why `path` cannot name a file of the game's, as it holds a control character (a NUL would cut the path
/// short for the file system but not for the caches keyed on it), or nothing.
std::optional<std::string> PathControlProblem(std::string_view path);

/// The file's bytes. Throws FileReadError naming the file: missing, unreadable, not a regular file, or
/// larger than FileSizeLimit(kind).
std::string ReadWholeFile(const std::filesystem::path& file, FileKind kind);

}  // namespace kv
