#pragma once
// A fingerprint of the authored data that play reads: one hash over every file under an assets folder
// except the pictures (sprites/) and the benchmark's sea (bench/), each file's path relative to the folder
// and its bytes, in sorted path order. Two folders with the same files give the same fingerprint on any
// machine; a change to any scene, template, data asset, navigation bake or list gives another.

#include <cstdint>
#include <filesystem>
#include <string>

namespace kv {

struct AssetsFingerprint {
    /// 16 lower-case hex digits. Throws std::runtime_error naming the folder or the file that cannot be read.
    static std::string Of(const std::filesystem::path& assetsFolder);
    /// Whether a path relative to the assets folder (generic form, "scenes/Level01.scene.json") counts.
    static bool Counts(const std::string& relativePath);
};

}  // namespace kv
