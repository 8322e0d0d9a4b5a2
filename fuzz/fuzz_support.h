#pragma once
// What the fuzz targets share: a scratch folder for loaders that read files, made once per process.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace kv::fuzz {

/// Removed when the process ends normally (libFuzzer's runs end with exit); scripts/run-fuzz also points
/// TMPDIR at a folder of its own and removes it, for runs that end in a crash.
inline const std::filesystem::path& Scratch() {
    struct Folder {
        Folder() : path(std::filesystem::temp_directory_path() / ("korvessa-fuzz-" + std::to_string(::getpid()))) {
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        std::filesystem::path path;
    };
    static const Folder folder;
    return folder.path;
}

inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string_view Bytes(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace kv::fuzz
