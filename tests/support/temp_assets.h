/*
 * Makes a randomly named directory under the system's temporary path, which lives exactly as long
 * as the object that owns it.
 */
#pragma once
// A temporary assets folder that tests fill with small files; removed with the fixture.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace kv::test {

class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("korvessa-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, since an exception leaving a
        // destructor would end the program.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would hold the same path, and whichever died first would delete the other's files.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    void Write(const std::string& relative, const std::string& text) const {
        auto full = path_ / relative;
        // An ofstream doesn't create directories, so "scenes/a.json" needs "scenes" made first.
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary);
        out << text;
    }

private:
    std::filesystem::path path_;
};

}  // namespace kv::test
