#pragma once
// Bounds on what the project's JSON readers accept and print. The library's parser, its printer and the
// object builders all recurse per nesting level, so unbounded nesting in a file would overflow the stack;
// and a message quoting a bad value must stay one readable line whatever the value holds.

#include <cstddef>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

/// Real files nest a dozen levels at most; this leaves a wide margin while keeping every recursion shallow.
inline constexpr int kMaxJsonDepth = 128;

/// Why `text` nests arrays and objects deeper than `limit`, or nothing when it does not. Brackets inside
/// strings do not count; the text need not be valid JSON.
std::optional<std::string> JsonDepthProblem(std::string_view text, int limit = kMaxJsonDepth);

/// `text` cut to at most `limit` characters, "..." marking a cut.
std::string CutShort(std::string_view text, size_t limit = 60);

/// `text` safe to print on one line: each byte that is not part of valid UTF-8, and each control
/// character, as "\xNN". A message quoting a file's bytes goes through it.
std::string Printable(std::string_view text);
/// Printable and cut to `limit`, walking no more of `text` than that.
std::string ShownText(std::string_view text, size_t limit = 60);

/// A JSON value as text for a message: never longer than `limit` characters, and never walking more of
/// the value than it prints, whatever its size or depth.
template <class Json>
std::string ShownJson(const Json& value, size_t limit = 60);

/// A key that appears twice in one JSON object: the last would win and hide the first.
class DuplicateKeyError : public std::runtime_error {
public:
    explicit DuplicateKeyError(const std::string& key) :
        std::runtime_error("the key \"" + ShownText(key) + "\" appears twice in one object"), key_(key) {}
    const std::string& Key() const { return key_; }

private:
    std::string key_;
};

/// `text` parsed as the library does, refusing a key that appears twice in one object (DuplicateKeyError).
/// The library's own errors pass through.
template <class Json>
Json ParseJsonOnceEachKey(std::string_view text);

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

template <class Json>
Json kv::ParseJsonOnceEachKey(std::string_view text) {
    std::vector<std::set<std::string, std::less<>>> open;  // the keys of each object being read
    using Event = typename Json::parse_event_t;
    typename Json::parser_callback_t seen = [&open](int, Event event, Json& parsed) {
        if (event == Event::object_start) {
            open.emplace_back();
        } else if (event == Event::object_end) {
            if (!open.empty()) open.pop_back();
        } else if (event == Event::key && !open.empty()) {
            const auto& key = parsed.template get_ref<const typename Json::string_t&>();
            if (!open.back().insert(key).second) throw DuplicateKeyError(key);
        }
        return true;
    };
    return Json::parse(text.begin(), text.end(), seen);
}
