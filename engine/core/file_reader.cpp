/*
 * Reads a file whole into a string, within a size limit set by its kind, and reports failures as a
 * FileReadError with a cause and a message. ReadWholeFile opens the path first and then checks the
 * open descriptor, not the path, so what was checked is what is read. FileSizeLimit and
 * FileKindName supply the limit and the wording, WhyOf sorts system error numbers, and Descriptor
 * closes the file on each way out. ReadWholeFile does not call PathControlProblem, so a caller
 * that needs that check makes it.
 */
#include "engine/core/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "engine/core/json_limits.h"

namespace kv {
namespace {

constexpr size_t KiB = 1024, MiB = 1024 * KiB;

// A path that runs through something other than a folder (ENOTDIR) counts as missing, like an
// absent name.
FileReadError::Why WhyOf(int error) {
    switch (error) {
        case ENOENT: case ENOTDIR: return FileReadError::Why::Missing;
        case EACCES: case EPERM: return FileReadError::Why::Denied;
        case EISDIR: return FileReadError::Why::Folder;
        default: return FileReadError::Why::Other;
    }
}

// Owns one descriptor. Copying is deleted because two owners would close the same number twice,
// the second time perhaps after another file had been given it.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

FileKind AssetFileKind(const std::filesystem::path& file) {
    // Only the last extension counts, and case matters: "a.nav.json" and "a.PNG" are both Data,
    // with its 4 MiB limit.
    const std::string extension = file.extension().string();
    if (extension == ".nav") return FileKind::NavBake;
    if (extension == ".png") return FileKind::Image;
    if (extension == ".obj") return FileKind::Mesh;
    return FileKind::Data;
}

size_t FileSizeLimit(FileKind kind) {
    switch (kind) {
        case FileKind::Save: return 4 * MiB;
        case FileKind::Settings: return 64 * KiB;
        case FileKind::Data: return 4 * MiB;
        case FileKind::NavBake: return 64 * MiB;
        case FileKind::Image: return 16 * MiB;
        case FileKind::Mesh: return 16 * MiB;
        case FileKind::Font: return 32 * MiB;
        case FileKind::Replay: return 256 * MiB;
    }
    return 0;
}

const char* FileKindName(FileKind kind) {
    switch (kind) {
        case FileKind::Save: return "save file";
        case FileKind::Settings: return "settings file";
        case FileKind::Data: return "data file";
        case FileKind::NavBake: return "navigation file";
        case FileKind::Image: return "sprite file";
        case FileKind::Mesh: return "mesh file";
        case FileKind::Font: return "font file";
        case FileKind::Replay: return "replay file";
    }
    return "file";
}

FileReadError::FileReadError(const std::filesystem::path& file, Why why, const std::string& reason) :
    std::runtime_error("cannot read " + ShownText(file.string(), 200) + ": " + reason), why_(why), reason_(reason) {}

std::optional<std::string> PathControlProblem(std::string_view path) {
    for (size_t i = 0; i < path.size(); ++i) {
        // As a signed char, a UTF-8 byte from 0x80 up would be negative and pass for a control
        // character.
        const auto c = static_cast<unsigned char>(path[i]);
        if (c < 0x20 || c == 0x7f) {
            return "a path may not hold control characters (" + Printable(path.substr(i, 1)) + " at character " +
                   std::to_string(i) + ")";
        }
    }
    return std::nullopt;
}

std::string ReadWholeFile(const std::filesystem::path& file, FileKind kind) {
    // Non-blocking only for the open: a FIFO in the file's place would otherwise wait for a writer forever.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.Get() < 0) {
        // Saved at once, as building the message may change errno.
        const int error = errno;
        throw FileReadError(file, WhyOf(error), std::strerror(error));
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        const int error = errno;
        throw FileReadError(file, WhyOf(error), std::strerror(error));
    }
    // A folder can be opened read-only without an error, so it has to be caught here.
    if (S_ISDIR(info.st_mode)) throw FileReadError(file, FileReadError::Why::Folder, std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode)) throw FileReadError(file, FileReadError::Why::NotRegular, "not a regular file");
    const size_t limit = FileSizeLimit(kind);
    const auto tooLarge = [&](unsigned long long size) {
        return FileReadError(file, FileReadError::Why::TooLarge,
                             std::to_string(size) + " bytes; a " + FileKindName(kind) + " holds at most " +
                                 std::to_string(limit));
    };
    // A file of exactly the limit passes: settings may hold 65536 bytes, and 65537 are refused.
    if (static_cast<unsigned long long>(info.st_size) > limit) throw tooLarge(static_cast<unsigned long long>(info.st_size));
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    std::string text;
    try {
        text.reserve(static_cast<size_t>(info.st_size));
        char buffer[16384];
        // Reads to the end of the file instead of counting on st_size, which is only a snapshot; a
        // read interrupted by a signal is tried again.
        for (;;) {
            const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
            if (n > 0) {
                // The file may grow while it is read.
                if (text.size() + static_cast<size_t>(n) > limit) throw tooLarge(text.size() + static_cast<size_t>(n));
                text.append(buffer, static_cast<size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                const int error = errno;
                throw FileReadError(file, WhyOf(error), std::strerror(error));
            }
        }
    } catch (const std::bad_alloc&) {
        // Only bad_alloc is translated; a FileReadError thrown in the loop passes through with its
        // own cause.
        throw FileReadError(file, FileReadError::Why::Other,
                            "out of memory for its " + std::to_string(info.st_size) + " bytes");
    }
    return text;
}

}  // namespace kv
