/*
 * Writes recorded input frames to a compact binary file and reads them back. A file is a magic
 * word, a version, a checksummed JSON header, then length-prefixed frame records and an end mark
 * of length zero with a checksum. Time steps and positions are mostly coded as differences from
 * earlier ones, so records must be decoded in order, with the reader's running values changing
 * exactly as the writer's do. Damage is thrown as ReplayError, while a file that stops partway
 * through a record yields the frames before the cut.
 */
#include "engine/input/replay_file.h"

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/file_reader.h"
#include "engine/core/log.h"

namespace kv {
namespace replay_detail {

// Continues from a previous result: the inversion on entry undoes the one on exit, so
// Crc32(Crc32(0, a), b) equals Crc32(0, ab). That lets reader and writer run one checksum over
// many records without joining their bytes.
uint32_t Crc32(uint32_t crc, std::string_view bytes) {
    // One entry per byte value, built on the first call by eight steps of the reflected CRC-32
    // polynomial.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace replay_detail

namespace {
using replay_detail::Crc32;

constexpr std::string_view kMagic = "KVREPLAY";
constexpr uint64_t kMaxHeaderBytes = 64u << 20;
constexpr uint64_t kMaxFrameBytes = 1u << 20;
// Positions are coded in quarters of a pixel when they fall on one (a mouse's always do; the recorder
// puts a finger's there).
constexpr double kCoordScale = kReplayPositionSteps;

// Folds the sign into the lowest bit so that small values of either sign make short varints: 0,
// -1, 1, -2 become 0, 1, 2, 3. Unzig is the exact inverse.
uint64_t Zig(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t Unzig(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// Seven bits a byte, lowest first, with the top bit set on all but the last byte: 300 becomes 0xAC
// 0x02. Zero still takes one byte.
void PutVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

// Lowest byte first whatever the machine's own order. The width comes from T, so changing an
// argument's type changes the file format.
template <class T>
void PutLe(std::string& out, T v) {
    for (size_t i = 0; i < sizeof(T); ++i) out += static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
}

void PutF32(std::string& out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutLe(out, bits);
}

void PutF64(std::string& out, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutLe(out, bits);
}

// An even code is a step from the last coded position on this axis; the odd code 1 announces a raw
// float. With last at 40, 10.25 pixels is 41 quarters, a step of 1, Zig 2, written as 4.
void PutCoord(std::string& out, float v, int64_t& last) {
    const double q = static_cast<double>(v) * kCoordScale;
    if (std::isfinite(q) && q == std::floor(q) && std::fabs(q) < 1e12) {
        const auto qi = static_cast<int64_t>(q);
        PutVarint(out, Zig(qi - last) << 1);
        last = qi;
    } else {
        // last stays as it is here, and the reader leaves its own alone too; if only one side
        // moved it, the steps that follow would decode wrongly.
        PutVarint(out, 1);
        PutF32(out, v);
    }
}

// The time step: the same as the last frame's, a whole number of microseconds (what the window's clock
// gives once rounded), or the exact double.
void PutDt(std::string& out, double dt, double last) {
    const auto us = static_cast<int64_t>(std::llround(dt * 1e6));
    const auto lastUs = static_cast<int64_t>(std::llround(last * 1e6));
    // Code 0 is kept for an unchanged step, which the us != lastUs test below protects. After
    // 0.0166671, a dt of 0.016667 rounds to the same 16667 us; its difference would be coded as 0,
    // so it is written in full instead.
    if (dt == last) PutVarint(out, 0);
    else if (std::isfinite(dt) && static_cast<double>(us) / 1e6 == dt && us != lastUs) PutVarint(out, Zig(us - lastUs) << 1);
    else {
        PutVarint(out, 1);
        PutF64(out, dt);
    }
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(std::string_view bytes) {
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char b : bytes) {
        acc = (acc << 8) | b;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kBase64[(acc >> bits) & 63];
        }
    }
    // One or two bytes left over leave 2 or 4 bits, filled with zeros to a whole digit: the single
    // byte M gives TQ==.
    if (bits > 0) out += kBase64[(acc << (6 - bits)) & 63];
    while (out.size() % 4) out += '=';
    return out;
}

// Appends to out and stops at the first '='. Bits short of a whole byte at the end are dropped,
// being the filling that ToBase64 adds.
bool FromBase64(std::string_view text, std::string& out) {
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const char* at = std::strchr(kBase64, c);
        // strchr also finds the terminator of kBase64, so a zero character has to be refused
        // separately.
        if (!at || c == '\0') return false;
        acc = (acc << 6) | static_cast<uint32_t>(at - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return true;
}

// Reading: a cursor over the bytes that says when they run out.
struct Cursor {
    std::string_view bytes;
    size_t at = 0;

    size_t Left() const { return bytes.size() - at; }
    // False when the bytes run out or a tenth byte still asks for more. The cursor may have moved
    // by then, so callers give up rather than retry.
    bool Varint(uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= bytes.size()) return false;
            const auto b = static_cast<unsigned char>(bytes[at++]);
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    template <class T>
    bool Le(T& v) {
        // Tested before anything is read, so a failed read leaves the cursor where it was.
        if (Left() < sizeof(T)) return false;
        uint64_t acc = 0;
        for (size_t i = 0; i < sizeof(T); ++i) acc |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        at += sizeof(T);
        v = static_cast<T>(acc);
        return true;
    }
    bool F32(float& v) {
        uint32_t bits;
        if (!Le(bits)) return false;
        std::memcpy(&v, &bits, 4);
        return true;
    }
    bool F64(double& v) {
        uint64_t bits;
        if (!Le(bits)) return false;
        std::memcpy(&v, &bits, 8);
        return true;
    }
};

using Json = nlohmann::json;

std::string HeaderJson(const ReplayHeader& h) {
    Json files = Json::object();
    for (const auto& [path, hash] : h.assetFiles) files[path] = hash;
    Json j = {{"program", h.program},
              {"seed", h.seed},
              {"saveFile", ToBase64(h.saveFile)},
              {"buildList", h.buildList},
              {"scenes", h.scenes},
              {"assetsFingerprint", h.assetsFingerprint},
              {"assetFiles", files},
              {"level", h.level}};
    if (h.showFrom > 0) j["showFrom"] = h.showFrom;
    // Text that is not valid UTF-8 gets replacement characters instead of making dump throw. The
    // save file's bytes come through unchanged because they are Base64 by now.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

ReplayHeader ParseHeader(std::string_view text, const std::string& name) {
    Json j;
    try {
        j = Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        throw ReplayError(name, "header", std::string("not JSON: ") + e.what());
    }
    if (!j.is_object()) throw ReplayError(name, "header", "not a JSON object");
    // Finds a required key and checks its type, so the get calls below meet the type they expect
    // and an error names the key at fault. The result refers into j.
    auto field = [&](const char* key, Json::value_t type, const char* what) -> const Json& {
        auto it = j.find(key);
        if (it == j.end()) throw ReplayError(name, std::string("header.") + key, "missing");
        const bool ok = type == Json::value_t::number_unsigned ? it->is_number_unsigned() : it->type() == type;
        if (!ok) throw ReplayError(name, std::string("header.") + key, std::string("not ") + what);
        return *it;
    };
    ReplayHeader h;
    h.program = field("program", Json::value_t::string, "a string").get<std::string>();
    h.seed = field("seed", Json::value_t::number_unsigned, "a whole number of 0 or more").get<uint64_t>();
    if (!FromBase64(field("saveFile", Json::value_t::string, "a string").get<std::string>(), h.saveFile)) {
        throw ReplayError(name, "header.saveFile", "not Base64");
    }
    h.buildList = field("buildList", Json::value_t::string, "a string").get<std::string>();
    for (const Json& s : field("scenes", Json::value_t::array, "a list")) {
        if (!s.is_string()) throw ReplayError(name, "header.scenes", "holds something other than a path");
        h.scenes.push_back(s.get<std::string>());
    }
    h.assetsFingerprint = field("assetsFingerprint", Json::value_t::string, "a string").get<std::string>();
    for (const auto& [path, hash] : field("assetFiles", Json::value_t::object, "an object").items()) {
        if (!hash.is_string()) throw ReplayError(name, "header.assetFiles." + path, "not a string");
        h.assetFiles.emplace_back(path, hash.get<std::string>());
    }
    h.level = field("level", Json::value_t::string, "a string").get<std::string>();
    // Written only when the recording is to be shown from a later frame.
    if (j.contains("showFrom")) h.showFrom = field("showFrom", Json::value_t::number_unsigned, "a whole number of 0 or more").get<uint64_t>();
    return h;
}

// Decodes one payload in the field order of WriteFrame. lastDt, lastX and lastY carry over from
// frame to frame; storedCrc is set only for a checked frame. On false, f may be half filled and
// the running values may have moved.
bool ParseFrame(Cursor& c, ReplayFrame& f, double& lastDt, int64_t& lastX, int64_t& lastY, uint32_t& storedCrc) {
    uint64_t code;
    if (!c.Varint(code)) return false;
    if (code == 1) {
        if (!c.F64(f.dt)) return false;
    } else if (code & 1) {
        return false;
    } else {
        const int64_t lastUs = std::llround(lastDt * 1e6);
        // Code 0 hands back lastDt itself, since a trip through microseconds would lose the finer
        // digits of an exact double. Otherwise the step is added: code 4 after 16667 us is
        // Unzig(2) = 1, so 16668 us.
        f.dt = code == 0 ? lastDt : static_cast<double>(lastUs + Unzig(code >> 1)) / 1e6;
    }
    if (!std::isfinite(f.dt) || f.dt < 0) return false;
    lastDt = f.dt;
    uint64_t head;
    if (!c.Varint(head)) return false;
    f.resized = head & 1;
    f.checked = head & 2;
    const uint64_t count = head >> 2;
    // Each event takes at least one byte, so a greater count is damage. Refusing it here keeps
    // reserve from asking for a huge amount of memory.
    if (count > c.Left()) return false;
    if (f.resized && !(c.F32(f.screenSize.x) && c.F32(f.screenSize.y))) return false;
    if (f.checked && !(c.Le(f.check) && c.Le(storedCrc))) return false;
    auto coord = [&](float& v, int64_t& last) {
        uint64_t cc;
        if (!c.Varint(cc)) return false;
        if (cc == 1) return c.F32(v);
        if (cc & 1) return false;
        last += Unzig(cc >> 1);
        v = static_cast<float>(static_cast<double>(last) / kCoordScale);
        return true;
    };
    f.events.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        if (c.Left() < 1) return false;
        const auto b = static_cast<unsigned char>(c.bytes[c.at++]);
        const unsigned kind = b & 7;
        if (kind > static_cast<unsigned>(InputEvent::Kind::KeyUp)) return false;
        uint64_t z = b >> 3;
        // 31 in the top five bits means the rest of the id follows as a varint. Id 16 is Zig 32
        // and reads as 31 plus 1; the mouse's -1 is Zig 1 and fits in the byte.
        if (z == 31) {
            uint64_t more;
            if (!c.Varint(more)) return false;
            z += more;
        }
        InputEvent e{static_cast<InputEvent::Kind>(kind), {}, Unzig(z)};
        const bool positioned = e.kind == InputEvent::Kind::Down || e.kind == InputEvent::Kind::Up || e.kind == InputEvent::Kind::Move;
        if (positioned && !(coord(e.position.x, lastX) && coord(e.position.y, lastY))) return false;
        f.events.push_back(e);
    }
    return true;
}

}  // namespace

Replay ParseReplay(std::string_view bytes, const std::string& name) {
    if (bytes.substr(0, kMagic.size()) != kMagic) {
        throw ReplayError(name, "start", "not a replay (it does not begin with " + std::string(kMagic) + ")");
    }
    Cursor c{bytes, kMagic.size()};
    uint32_t version = 0, headerBytes = 0, headerCrc = 0;
    if (!c.Le(version)) throw ReplayError(name, "version", "the file ends before it");
    if (version != kReplayFormatVersion) {
        throw ReplayError(name, "version", "recorded in replay format " + std::to_string(version) +
                                               "; this game plays format " + std::to_string(kReplayFormatVersion));
    }
    // The 4 is the header's checksum, so its read further down cannot run short.
    if (!c.Le(headerBytes) || headerBytes > kMaxHeaderBytes || c.Left() < uint64_t{headerBytes} + 4) {
        throw ReplayError(name, "header", "cut short or of an impossible length");
    }
    const std::string_view headerText = bytes.substr(c.at, headerBytes);
    c.at += headerBytes;
    c.Le(headerCrc);
    if (Crc32(0, headerText) != headerCrc) throw ReplayError(name, "header", "its checksum does not match: the file is damaged");

    Replay replay;
    replay.header = ParseHeader(headerText, name);
    double lastDt = 0;
    int64_t lastX = 0, lastY = 0;
    uint32_t crc = 0;
    while (c.Left() > 0) {
        // Marks the length prefix, not the payload, because the checksum covers both.
        const size_t recordStart = c.at;
        const std::string frameName = "frame " + std::to_string(replay.frames.size() + 1);
        uint64_t length;
        if (!c.Varint(length)) break;  // cut inside the length: the frames before it stand
        if (length == 0) {
            uint32_t endCrc;
            if (!c.Le(endCrc)) break;
            if (endCrc != crc) throw ReplayError(name, "end", "its checksum does not match: the file is damaged");
            if (c.Left() > 0) throw ReplayError(name, "end", std::to_string(c.Left()) + " bytes follow the end");
            replay.ended = true;
            break;
        }
        // Tested ahead of the cut check below; otherwise a wildly wrong length would pass for a
        // recording that was cut off.
        if (length > kMaxFrameBytes) throw ReplayError(name, frameName, "of an impossible length: the file is damaged");
        if (c.Left() < length) break;  // the last frame is cut: the game was killed as it wrote it
        Cursor payload{bytes.substr(c.at, length)};
        c.at += length;
        ReplayFrame f;
        uint32_t stored = 0;
        // Leftover payload bytes count as damage too: length and content must agree exactly.
        if (!ParseFrame(payload, f, lastDt, lastX, lastY, stored) || payload.Left() != 0) {
            throw ReplayError(name, frameName, "does not read as a frame: the file is damaged");
        }
        if (f.checked) {
            // The check's checksum covers the frame records since the one before.
            if (stored != crc) throw ReplayError(name, frameName, "its checksum does not match: the file is damaged");
            // The new run starts with this very frame. If frames 1 and 2 are plain and 3 is
            // checked, 3 stores the sum of 1 and 2, and the next check covers 3 onwards.
            crc = 0;
        }
        crc = Crc32(crc, bytes.substr(recordStart, c.at - recordStart));
        replay.frames.push_back(std::move(f));
    }
    return replay;
}

Replay ReadReplay(const std::filesystem::path& file) {
    std::string bytes;
    try {
        bytes = ReadWholeFile(file, FileKind::Replay);
    } catch (const FileReadError& e) {
        throw ReplayError(file.string(), "file", e.Reason());
    }
    return ParseReplay(bytes, file.string());
}

ReplayWriter::ReplayWriter(const std::filesystem::path& file, const ReplayHeader& header) : path_(file) {
    file_ = std::fopen(file.string().c_str(), "wb");
    if (!file_) throw ReplayError(file.string(), "file", std::string("cannot be written: ") + std::strerror(errno));
    const std::string json = HeaderJson(header);
    std::string out(kMagic);
    PutLe(out, kReplayFormatVersion);
    PutLe(out, static_cast<uint32_t>(json.size()));
    out += json;
    PutLe(out, Crc32(0, json));
    Put(out);
    // Put closes the file and only logs when a write fails, so this turns a failed header into an
    // exception. A failure in a later frame just ends the recording.
    if (!file_) throw ReplayError(file.string(), "file", "cannot be written");
}

ReplayWriter::~ReplayWriter() { End(); }

// Flushes after each write, so finished records are still there if the game is killed. On failure
// file_ becomes null, which makes later Put, WriteFrame and End calls do nothing.
void ReplayWriter::Put(const std::string& bytes) {
    if (!file_) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0) {
        Log::Error("replay " + path_.string() + ": cannot be written: " + std::strerror(errno) + "; recording stops here");
        std::fclose(file_);
        file_ = nullptr;
        return;
    }
    written_ += bytes.size();
}

void ReplayWriter::WriteFrame(const ReplayFrame& f) {
    if (!file_) return;
    std::string p;
    PutDt(p, f.dt, lastDt_);
    lastDt_ = f.dt;
    PutVarint(p, (static_cast<uint64_t>(f.events.size()) << 2) | (f.resized ? 1 : 0) | (f.checked ? 2 : 0));
    if (f.resized) {
        PutF32(p, f.screenSize.x);
        PutF32(p, f.screenSize.y);
    }
    if (f.checked) {
        PutLe(p, f.check);
        // The sum of the records before this one; it is stored before crc_ takes in the current
        // record.
        PutLe(p, crc_);
    }
    for (const InputEvent& e : f.events) {
        const uint64_t z = Zig(e.id);
        const auto kind = static_cast<unsigned>(e.kind);
        if (z < 31) {
            p += static_cast<char>(kind | (z << 3));
        } else {
            p += static_cast<char>(kind | (31u << 3));
            PutVarint(p, z - 31);
        }
        if (e.kind == InputEvent::Kind::Down || e.kind == InputEvent::Kind::Up || e.kind == InputEvent::Kind::Move) {
            PutCoord(p, e.position.x, lastX_);
            PutCoord(p, e.position.y, lastY_);
        }
    }
    std::string record;
    // The payload holds at least one byte for the time step, so a frame's length is never 0 and 0
    // is free to mark the end.
    PutVarint(record, p.size());
    record += p;
    // A check covers the records since the check before, that one included.
    crc_ = Crc32(f.checked ? 0 : crc_, record);
    Put(record);
}

// The first call writes the end mark and closes the file; a later one, such as the destructor's,
// finds file_ null and returns. The mark is what lets ParseReplay report the recording as ended.
void ReplayWriter::End() {
    if (!file_) return;
    std::string out;
    PutVarint(out, 0);
    PutLe(out, crc_);
    Put(out);
    // Put may already have closed the file on a failed write.
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

}  // namespace kv
