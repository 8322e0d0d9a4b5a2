#pragma once
// Bounds on what the project's JSON readers accept and print. The library's parser, its printer and the
// object builders all recurse per nesting level, so unbounded nesting in a file would overflow the stack;
// and a message quoting a bad value must stay one readable line whatever the value holds.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

/// Real files nest a dozen levels at most; this leaves a wide margin while keeping every recursion shallow.
inline constexpr int kMaxJsonDepth = 128;

/// Why `text` nests arrays and objects deeper than `limit`, or nothing when it does not. Brackets inside
/// strings do not count; the text need not be valid JSON.
std::optional<std::string> JsonDepthProblem(std::string_view text, int limit = kMaxJsonDepth);

/// `text` cut to at most `limit` characters, "..." marking a cut.
std::string CutShort(std::string_view text, size_t limit = 60);

/// A JSON value as text for a message: never longer than `limit` characters, and never walking more of
/// the value than it prints, whatever its size or depth.
template <class Json>
std::string ShownJson(const Json& value, size_t limit = 60);

}  // namespace kv

namespace kv::detail {

template <class Json>
void ShowInto(const Json& v, std::string& out, size_t budget) {
    if (out.size() > budget) return;
    if (v.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& e : v) {
            if (out.size() > budget) return;
            if (!first) out += ',';
            first = false;
            ShowInto(e, out, budget);
        }
        out += ']';
    } else if (v.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (out.size() > budget) return;
            if (!first) out += ',';
            first = false;
            out += Json(it.key()).dump();
            out += ':';
            ShowInto(it.value(), out, budget);
        }
        out += '}';
    } else if (v.is_string()) {
        // Only the shown part of a long text is escaped.
        const auto& s = v.template get_ref<const typename Json::string_t&>();
        out += Json(s.substr(0, budget + 1)).dump();
    } else {
        out += v.dump();
    }
}

}  // namespace kv::detail

template <class Json>
std::string kv::ShownJson(const Json& value, size_t limit) {
    std::string out;
    // The walk stops once past the limit, so its depth is bounded by the limit too.
    detail::ShowInto(value, out, limit);
    return CutShort(out, limit);
}
