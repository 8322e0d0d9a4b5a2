#include "engine/services/persistent_data.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "engine/core/file_reader.h"
#include "engine/core/log.h"

namespace kv {
namespace {

std::mutex gMutex;
std::filesystem::path gFolder;  // empty: the default
std::string gName;               // the application's folder name; empty until the game gives it
void (*gStoreHook)() = nullptr;

std::filesystem::path DefaultFolder() {
    if (gName.empty()) {
        static bool told = false;
        if (!told) Log::Error("persistent data: no application name was given (PersistentData::SetApplicationName)");
        told = true;
    }
    const std::string name = gName.empty() ? "unnamed-application" : gName;
    // XDG says a relative XDG_DATA_HOME is to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return std::filesystem::path(xdg) / name;
    }
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / name;
    }
    // No home at all (a bare service account): somewhere writable rather than nowhere.
    return std::filesystem::temp_directory_path() / name;
}

std::string Reason(int error) { return std::strerror(error); }

[[noreturn]] void FailWrite(const std::filesystem::path& file, const char* step, int error) {
    throw std::runtime_error("cannot write " + file.string() + ": " + step + ": " + Reason(error));
}

}  // namespace

std::filesystem::path PersistentData::Folder() {
    std::filesystem::path folder;
    {
        std::lock_guard lock(gMutex);
        folder = gFolder.empty() ? DefaultFolder() : gFolder;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) Log::Error("cannot create the persistent data folder " + folder.string() + ": " + ec.message());
    return folder;
}

void PersistentData::SetApplicationName(std::string name) {
    std::lock_guard lock(gMutex);
    gName = std::move(name);
}

void PersistentData::SetFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(gMutex);
    gFolder = folder;
}

std::string PersistentData::ReadWholeFile(const std::filesystem::path& file, FileKind kind) {
    return kv::ReadWholeFile(file, kind);
}

std::filesystem::path PersistentData::WriteTarget(const std::filesystem::path& file) {
    std::filesystem::path target = file;
    // A symbolic link is followed to the file it names (which may not exist yet), so that a save kept in
    // another folder through a link stays there and the link stays a link.
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0) {
            if (errno == ENOENT) return target;  // nothing there yet: the write creates it
            throw std::runtime_error("cannot write " + file.string() + ": " + Reason(errno));
        }
        if (S_ISLNK(info.st_mode)) {
            if (hops >= 40) throw std::runtime_error("cannot write " + file.string() + ": " + Reason(ELOOP));
            std::error_code ec;
            std::filesystem::path next = std::filesystem::read_symlink(target, ec);
            if (ec) throw std::runtime_error("cannot write " + file.string() + ": " + ec.message());
            target = next.is_absolute() ? next : target.parent_path() / next;
            continue;
        }
        if (S_ISREG(info.st_mode)) return target;
        // Renaming over a device, a FIFO or a socket would replace it with a file.
        const char* what = S_ISDIR(info.st_mode) ? "a folder" : S_ISFIFO(info.st_mode) ? "a FIFO" :
                           S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device" : "not a regular file";
        throw std::runtime_error("cannot write " + file.string() + ": " +
                                 (target == file ? std::string("it is ") : target.string() + ", where it links, is ") +
                                 what + ", not a regular file");
    }
}

void PersistentData::WriteWholeFileAtomically(const std::filesystem::path& requested, std::string_view text) {
    const std::filesystem::path file = WriteTarget(requested);
    std::filesystem::path temp = file;
    temp += ".tmp-" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) FailWrite(file, "cannot create the temporary file", errno);

    auto abandon = [&](const char* step, int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        FailWrite(file, step, error);
    };
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("writing the temporary file", errno);
        }
        written += static_cast<size_t>(n);
    }
    // Without the flush, a crash right after the rename could leave a renamed but empty file.
    if (::fsync(fd) != 0) abandon("flushing the temporary file", errno);
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        FailWrite(file, "closing the temporary file", error);
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        FailWrite(file, "replacing it", error);
    }
    // Make the rename itself durable; the new content is in place either way, so failures here are moot.
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (gStoreHook) gStoreHook();
}

void PersistentData::SetStoreHook(void (*hook)()) { gStoreHook = hook; }

int PersistentData::RemoveStaleTemporaries(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + ".tmp-";
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        // Another live writer's file stays: a second copy of the game may be saving right now. This
        // process writes only inside WriteWholeFileAtomically, so a file with its own number is stale.
        pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid != ::getpid() && (::kill(pid, 0) == 0 || errno != ESRCH)) continue;
        std::error_code removeError;
        if (std::filesystem::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

bool PersistentData::Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace kv
