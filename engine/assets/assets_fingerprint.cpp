/*
 * Hashes a folder tree into one 64-bit number and returns it as hex text. Of first gathers the
 * relative paths that Counts accepts, then sorts them, and only then feeds each path, both lengths
 * and the file's bytes through a single running Fnv value, so the order of feeding is part of the
 * result.
 */
#include "engine/assets/assets_fingerprint.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace kv {
namespace {

// FNV-1a, 64 bits: no library needed, and a stale report is not an attack.
struct Fnv {
    uint64_t value = 1469598103934665603ull;
    void Bytes(const char* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            // The cast keeps a byte such as 0xFF at 255; where char is signed it would widen to -1
            // and flip the upper bits too.
            value ^= static_cast<unsigned char>(data[i]);
            value *= 1099511628211ull;
        }
    }
    void Number(uint64_t v) {
        // Shifting takes the lowest byte first on every machine, whatever its own byte order.
        for (int i = 0; i < 8; ++i) {
            const char byte = static_cast<char>((v >> (8 * i)) & 0xFF);
            Bytes(&byte, 1);
        }
    }
};

}  // namespace

bool AssetsFingerprint::Counts(const std::string& relativePath) {
    // A match at position 0 is a prefix test: "sprites/a.png" is left out, while
    // "scenes/sprites/a.png" counts.
    return relativePath.rfind("sprites/", 0) != 0 && relativePath.rfind("bench/", 0) != 0;
}

std::string AssetsFingerprint::Of(const std::filesystem::path& assetsFolder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(assetsFolder, ec)) {
        throw std::runtime_error(assetsFolder.string() + ": not a folder of assets");
    }
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(assetsFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string relative = fs::relative(it->path(), assetsFolder, ec).generic_string();
        if (Counts(relative)) files.push_back(relative);
    }
    // The loop also ends on an error, so ec tells a finished walk from a broken one.
    if (ec) throw std::runtime_error(assetsFolder.string() + ": " + ec.message());
    // Directory iteration has no fixed order, so without the sort equal folders could hash
    // differently.
    std::sort(files.begin(), files.end());
    Fnv hash;
    std::vector<char> bytes;
    for (const std::string& relative : files) {
        std::ifstream in(assetsFolder / relative, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) throw std::runtime_error((assetsFolder / relative).string() + ": cannot be read");
        // The path and the length go in too, so that moving bytes from one file to the next changes it.
        hash.Bytes(relative.data(), relative.size());
        hash.Number(relative.size());
        hash.Number(bytes.size());
        hash.Bytes(bytes.data(), bytes.size());
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash.value));
    return hex;
}

}  // namespace kv
