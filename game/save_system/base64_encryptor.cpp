/*
 * Converts UTF-8 text to padded Base64 and back, refusing bad input with an exception that gives
 * the problem and, where there is one, its offset. Encrypt checks the text with FirstInvalidUtf8
 * before encoding; Decrypt checks characters, length and padding, decodes, then applies the same
 * UTF-8 check to the result. No state is kept between calls, and empty text converts to empty text
 * both ways.
 */
#include "game/save_system/base64_encryptor.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace QuenlowGames::Cryptology {
namespace {

// The position of a character is its 6-bit value, so the order must agree with SextetOf.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet: 'a' gives 26 and '0' gives 52. Everything else gives -1, '=' included, so
// callers handle padding themselves.
int SextetOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Control and non-ASCII bytes are shown as hex, which keeps error messages printable.
std::string Shown(unsigned char c) {
    char buffer[16];
    if (c >= 0x20 && c < 0x7F) std::snprintf(buffer, sizeof buffer, "'%c'", c);
    else std::snprintf(buffer, sizeof buffer, "byte 0x%02X", c);
    return buffer;
}

std::string Hex(unsigned char c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", c);
    return buffer;
}

}  // namespace

// Walks one sequence at a time; a bad or cut-off sequence is reported at its lead byte, not at the
// byte that broke it.
size_t Base64Encryptor::FirstInvalidUtf8(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
        // 0xC0 and 0xC1 are left out because they could only start overlong forms.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;   // overlong
            if (c == 0xED) high = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;   // overlong
            if (c == 0xF4) high = 0x8F;  // beyond U+10FFFF
        } else {
            // Stray continuation bytes and leads above 0xF4 end up here.
            return i;
        }
        // The special limits concern the second byte alone; later bytes need only the 10xxxxxx
        // pattern.
        if (i + 1 >= n || s[i + 1] < low || s[i + 1] > high) return i;
        for (size_t k = 2; k < length; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) return i;
        }
        i += length;
    }
    return std::string::npos;
}

std::string Base64Encryptor::Encrypt(const std::string& data) {
    if (size_t bad = FirstInvalidUtf8(data); bad != std::string::npos) {
        throw std::invalid_argument("not UTF-8: invalid byte " + Hex(static_cast<unsigned char>(data[bad])) +
                                    " at offset " + std::to_string(bad));
    }
    const auto* s = reinterpret_cast<const unsigned char*>(data.data());
    const size_t n = data.size();
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((n + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        // Three bytes form 24 bits, cut into four sextets: "Man" is 0x4D616E, giving 19, 22, 5,
        // 46, or "TWFu".
        uint32_t v = (uint32_t{s[i]} << 16) | (uint32_t{s[i + 1]} << 8) | s[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One byte left fills two characters, so "M" becomes "TQ=="; two bytes fill three, so "Ma"
    // becomes "TWE=".
    if (n - i == 1) {
        uint32_t v = uint32_t{s[i]} << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (n - i == 2) {
        uint32_t v = (uint32_t{s[i]} << 16) | (uint32_t{s[i + 1]} << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string Base64Encryptor::Decrypt(const std::string& data) {
    const size_t n = data.size();
    // Characters first: a stray character says more about a broken file than the length it leaves.
    size_t padding = 0;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == '=') {
            ++padding;
            continue;
        }
        if (SextetOf(c) < 0) {
            throw std::invalid_argument("not Base64: bad character " + Shown(c) + " at offset " + std::to_string(i));
        }
        if (padding > 0) {
            throw std::invalid_argument("not Base64: padding '=' inside the text at offset " +
                                        std::to_string(i - padding));
        }
    }
    if (n % 4 != 0) {
        throw std::invalid_argument("not Base64: length " + std::to_string(n) + " is not a multiple of 4");
    }
    if (padding > 2) throw std::invalid_argument("not Base64: more than two padding characters");

    std::string out;
    out.reserve(n / 4 * 3);
    for (size_t i = 0; i < n; i += 4) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            // Padding counts as zero bits so that every group still fills 24 bits.
            int sextet = data[i + k] == '=' ? 0 : SextetOf(static_cast<unsigned char>(data[i + k]));
            v = (v << 6) | static_cast<uint32_t>(sextet);
        }
        size_t bytes = 3;
        // The earlier checks leave '=' only at the very end, at most twice, so just the last group
        // can be short.
        if (i + 4 == n) bytes -= padding;
        // A canonical encoder leaves the bits under the padding zero; other bits mean a damaged text.
        if ((bytes == 1 && (v & 0xFFFF) != 0) || (bytes == 2 && (v & 0xFF) != 0)) {
            throw std::invalid_argument("not Base64: non-zero bits before the padding at offset " +
                                        std::to_string(i));
        }
        out += static_cast<char>((v >> 16) & 0xFF);
        if (bytes > 1) out += static_cast<char>((v >> 8) & 0xFF);
        if (bytes > 2) out += static_cast<char>(v & 0xFF);
    }
    if (size_t bad = FirstInvalidUtf8(out); bad != std::string::npos) {
        throw std::invalid_argument("not UTF-8: the decoded bytes hold an invalid byte " +
                                    Hex(static_cast<unsigned char>(out[bad])) + " at offset " + std::to_string(bad));
    }
    return out;
}

}  // namespace QuenlowGames::Cryptology
