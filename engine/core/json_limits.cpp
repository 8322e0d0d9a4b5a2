/*
 * Bounds JSON nesting in one pass without recursion, so the depth check cannot itself overflow the
 * stack, and shortens text for messages.
 */
#include "engine/core/json_limits.h"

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
            // With a limit of 2, "[[[" is refused at byte 2, its third bracket.
            if (++depth > limit) {
                return "nested deeper than " + std::to_string(limit) + " levels (at byte " + std::to_string(i) + ")";
            }
        } else if (c == ']' || c == '}') {
            // A stray closer must not take the depth below zero, or it would hide later nesting.
            if (depth > 0) --depth;
        }
    }
    return std::nullopt;
}

std::string CutShort(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // Below 3, limit - 3 would wrap around, so only dots are returned.
    if (limit < 3) return std::string(limit, '.');
    return std::string(text.substr(0, limit - 3)) + "...";
}

}  // namespace kv
