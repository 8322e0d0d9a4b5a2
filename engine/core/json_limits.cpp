/*
 * Measures bracket nesting in raw text without parsing it, and makes text fit to quote in a
 * one-line message. ShownText escapes with Printable first and trims with CutShort after: escaping
 * can turn one byte into four characters, so trimming first would let the result outgrow its
 * limit. None of the functions keeps state between calls.
 */
#include "engine/core/json_limits.h"

#include <algorithm>

namespace kv {

std::optional<std::string> JsonDepthProblem(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return "nested deeper than " + std::to_string(limit) + " levels (at byte " + std::to_string(i) + ")";
            }
        } else if (c == ']' || c == '}') {
            // A stray closer must not take the depth below 0, or "]][[[" would count as depth 1
            // instead of 3.
            if (depth > 0) --depth;
        }
    }
    return std::nullopt;
}

std::string CutShort(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    if (limit < 3) return std::string(limit, '.');
    // Never inside a UTF-8 sequence: the piece kept stays valid text.
    size_t keep = limit - 3;
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xc0) == 0x80) --keep;
    return std::string(text.substr(0, keep)) + "...";
}

// Takes one byte more than the limit, so that CutShort still sees a text that is too long and
// marks the cut. This may split a UTF-8 sequence and escape its bytes, but with a limit of 3 or
// more those fall in the part CutShort drops.
std::string ShownText(std::string_view text, size_t limit) {
    return CutShort(Printable(text.substr(0, std::min(text.size(), limit + 1))), limit);
}

std::string Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    const auto escape = [&](unsigned char b) {
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 15];
    };
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            if (b < 0x20 || b == 0x7f) escape(b);
            else out += static_cast<char>(b);
            ++i;
            continue;
        }
        // The length of a well-formed sequence starting here (RFC 3629: no overlong forms, no surrogates,
        // nothing above U+10FFFF), or 0.
        size_t len = 0;
        if (b >= 0xc2 && b <= 0xdf) len = 2;
        else if (b >= 0xe0 && b <= 0xef) len = 3;
        else if (b >= 0xf0 && b <= 0xf4) len = 4;
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) ok = (s[i + k] & 0xc0) == 0x80;
        if (ok && len == 3) {
            ok = !(b == 0xe0 && s[i + 1] < 0xa0) && !(b == 0xed && s[i + 1] >= 0xa0);
        } else if (ok && len == 4) {
            ok = !(b == 0xf0 && s[i + 1] < 0x90) && !(b == 0xf4 && s[i + 1] >= 0x90);
        }
        if (!ok) {
            // Gives up only this byte and tries the next one afresh: e2 followed by "(" prints as
            // \xe2(.
            escape(b);
            ++i;
            continue;
        }
        out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace kv
