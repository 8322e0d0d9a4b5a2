/*
 * Converts a record to and from the text of a save file, driven by the record's schema rather than
 * by code for each type. Saving runs WriteJson, then Base64, then an atomic file write; loading
 * runs ReadText, Base64 decoding and ReadJson, which checks each value's type before storing it.
 * Both directions switch on the field's kind, so a new kind needs a case in ValueText and in
 * ReadMember. Errors are thrown without a file name in the JSON layer, and SaveRecord and
 * LoadRecord add the path.
 */
#include "game/save_system/saver.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/file_reader.h"
#include "engine/core/json_limits.h"
#include "engine/core/log.h"
#include "engine/services/persistent_data.h"
#include "game/save_system/base64_encryptor.h"

namespace QuenlowGames::SaveSystem {
namespace {

// With float as its number type the library prints the shortest text that reads back to the same float
// (10.2f as 10.2, where a double-based writer gives 10.199999809265137), and parses with strtof.
using FloatJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// The cast from void* is unchecked: M must be the exact type behind the field's kind, which the
// switches in ValueText and ReadMember ensure.
template <class M>
M& At(const kv::FieldInfo& f, void* record) {
    return *static_cast<M*>(f.address(f, record));
}

std::string Shown(const FloatJson& v) { return kv::ShownJson(v, 40); }

// Gives one field's value as JSON text, ready to be placed after its name.
std::string ValueText(const kv::FieldInfo& f, void* record) {
    switch (f.desc->kind) {
        case kv::FieldKind::Bool:
            return At<bool>(f, record) ? "true" : "false";
        case kv::FieldKind::Int:
            return std::to_string(At<int>(f, record));
        case kv::FieldKind::Float: {
            float v = At<float>(f, record);
            // JSON has no NaN or infinity; writing null would make the next load refuse the whole file.
            if (!std::isfinite(v)) {
                throw std::invalid_argument(std::string("field '") + f.name + "' is not a finite number");
            }
            return FloatJson(v).dump();
        }
        case kv::FieldKind::String:
            // Dumping through the library adds the quotes and escapes, so a quote or line break
            // inside the text cannot break the object. It throws on text that is not valid UTF-8,
            // and SaveRecord turns that into an error naming the file.
            return FloatJson(At<std::string>(f, record)).dump();
        default:
            throw std::logic_error(std::string("field '") + f.name + "' is of a type that save records cannot hold");
    }
}

// Checks the JSON type first and stores last, so a refused value leaves its field as it was.
void ReadMember(const kv::FieldInfo& f, void* record, const FloatJson& v) {
    const std::string name = std::string("member '") + f.name + "'";
    switch (f.desc->kind) {
        case kv::FieldKind::Bool:
            if (!v.is_boolean()) throw std::runtime_error(name + " must be true or false, found " + Shown(v));
            At<bool>(f, record) = v.get<bool>();
            return;
        case kv::FieldKind::Int: {
            // The JSON type decides, not the value: 3.0 is parsed as a float and refused, while 3
            // is accepted.
            if (!v.is_number_integer()) throw std::runtime_error(name + " must be a whole number, found " + Shown(v));
            constexpr auto kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
            // Each sign is compared in its own type. Read as signed, 18446744073709551615 would
            // turn into -1 and pass; compared unsigned it is refused, as is 2147483648, while
            // -2147483648 still fits.
            bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= std::uint64_t{kMax}
                                               : v.get<std::int64_t>() >= kMin && v.get<std::int64_t>() <= kMax;
            if (!fits) throw std::runtime_error(name + " is out of range: " + Shown(v));
            At<int>(f, record) = static_cast<int>(v.get<std::int64_t>());
            return;
        }
        case kv::FieldKind::Float: {
            // Whole numbers are accepted too, so 5 is read as 5.0.
            if (!v.is_number()) throw std::runtime_error(name + " must be a number, found " + Shown(v));
            // Numbers beyond a float's range are already refused by the parser.
            At<float>(f, record) = static_cast<float>(v.get<double>());
            return;
        }
        case kv::FieldKind::String:
            if (!v.is_string()) throw std::runtime_error(name + " must be a text, found " + Shown(v));
            At<std::string>(f, record) = v.get<std::string>();
            return;
        default:
            throw std::logic_error(std::string("field '") + f.name + "' is of a type that save records cannot hold");
    }
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    // The separator goes before each name but the first: "coins" and "playerExp" give "coins,
    // playerExp".
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The library's messages start with "[json.exception.parse_error.101] "; the rest is what people need.
std::string WithoutTag(const char* message) {
    std::string s = message;
    if (!s.empty() && s[0] == '[') {
        // The 2 covers the bracket and the space after it; a message without that pair is returned
        // whole.
        if (size_t end = s.find("] "); end != std::string::npos) s.erase(0, end + 2);
    }
    return s;
}

// What an editor adds when someone opens the file by hand; the game itself never writes either.
std::string WithoutHandEdits(std::string text) {
    // Searching backwards from position 0 tests the start of the text alone. The three bytes are
    // the UTF-8 byte-order mark.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    size_t end = text.find_last_not_of(" \t\r\n\f\v");
    // Text of nothing but white space becomes empty, which ReadText reports as an empty file.
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

}  // namespace

std::string Saver::WriteJson(const kv::SchemaBase& schema, const void* record, bool pretty) {
    // Built by hand: the library's objects sort their members, and the file keeps the declared order.
    void* fields = const_cast<void*>(record);  // the field accessors are shared with the readers
    std::string out = "{";
    bool first = true;
    for (const auto& f : schema.Fields()) {
        if (!first) out += ',';
        first = false;
        if (pretty) out += "\n  ";
        out += FloatJson(f.name).dump();
        out += pretty ? ": " : ":";
        out += ValueText(f, fields);
    }
    // A record without fields stays "{}" even when pretty.
    if (pretty && !first) out += '\n';
    out += '}';
    return out;
}

// Fields are stored one by one, so a throw part-way leaves the earlier ones already changed. Load
// and FromJson therefore pass a local copy, which is dropped when this throws.
void Saver::ReadJson(const kv::SchemaBase& schema, void* record, std::string_view json,
                     std::vector<std::string>* missing, std::vector<std::string>* unknown) {
    // Depth is checked on the raw text, before the parser gets to work on deep nesting.
    if (auto deep = kv::JsonDepthProblem(json)) throw std::runtime_error("not a save record: " + *deep);
    FloatJson doc;
    try {
        doc = kv::ParseJsonOnceEachKey<FloatJson>(json);
    } catch (const kv::DuplicateKeyError& e) {
        throw std::runtime_error("not a save record: member '" + kv::ShownText(e.Key(), 40) + "' appears twice");
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("not JSON: " + WithoutTag(e.what()));
    }
    if (!doc.is_object()) throw std::runtime_error(std::string("not a JSON object: found ") + doc.type_name());
    for (const auto& f : schema.Fields()) {
        auto it = doc.find(f.name);
        if (it == doc.end()) {
            // The field is not touched, so it keeps the value the record came in with.
            if (missing) missing->push_back(f.name);
            continue;
        }
        ReadMember(f, record, *it);
    }
    if (unknown) {
        // The parsed object is a sorted map, so unknown names are listed in key order, not in the
        // order of the file.
        for (const auto& [key, value] : doc.items()) {
            if (!schema.Find(key)) unknown->push_back(key);
        }
    }
}

void Saver::SaveRecord(const kv::SchemaBase& schema, const void* record, const std::string& savePath) {
    std::string text;
    try {
        // The whole text is built before the file is touched, so a field that cannot be written
        // leaves the old save in place.
        text = Cryptology::Base64Encryptor::ToEncrypted(WriteJson(schema, record, false));
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot write " + savePath + ": " + e.what());
    }
    kv::PersistentData::WriteWholeFileAtomically(savePath, text);
}

std::string Saver::ReadText(const std::string& savePath) {
    std::string text = WithoutHandEdits(kv::ReadWholeFile(savePath, kv::FileKind::Save));
    if (text.empty()) throw std::runtime_error(savePath + ": the file is empty");
    return text;
}

void Saver::LoadRecord(const kv::SchemaBase& schema, void* record, const std::string& savePath) {
    // Outside the try block because ReadText's own errors already name the file.
    std::string text = ReadText(savePath);
    std::vector<std::string> missing;
    try {
        // Passing null for the unknown names lets a save with members this record lacks load
        // without a word about them.
        ReadJson(schema, record, Cryptology::Base64Encryptor::FromEncrypted(text), &missing, nullptr);
    } catch (const std::exception& e) {
        // The parser quotes what it read, which may be any bytes.
        throw std::runtime_error(kv::ShownText(savePath, 200) + ": " + kv::ShownText(e.what(), 400));
    }
    if (!missing.empty()) {
        kv::Log::Warning(savePath + ": members missing, their defaults are used: " + Joined(missing));
    }
}

}  // namespace QuenlowGames::SaveSystem
