/*
 * Keeps two tables of 32 names, a current one that every lookup reads and a default one to go back
 * to. Loading reads the whole file, checks it into a fresh table and only then replaces the
 * current one. Lookups scan or index that table directly, so a layer number is simply a position
 * in it. Both tables are shared by the whole process, and nothing here locks them.
 */
#include "engine/physics/layers.h"

#include <array>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/file_reader.h"
#include "engine/core/json_limits.h"
#include "engine/core/log.h"

namespace kv {
namespace {

using Table = std::array<std::string, 32>;

Table EngineTable() {
    Table t;
    t[0] = "Default";
    return t;
}

// Starts as the engine's table, so LoadDefaults works even before any LoadAsDefaults.
Table& Defaults() {
    static Table table = EngineTable();
    return table;
}

Table& Current() {
    static Table table = EngineTable();
    return table;
}

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw std::runtime_error("layers file '" + ShownText(path, 160) + "': " + ShownText(what, 300));
}

Table Parse(const std::string& path, const std::string& text) {
    // Checked before parsing, so text nested too deeply never reaches the parser.
    if (auto deep = JsonDepthProblem(text)) Fail(path, "not accepted: " + *deep);
    nlohmann::json doc;
    try {
        doc = ParseJsonOnceEachKey<nlohmann::json>(text);
    } catch (const DuplicateKeyError& e) {
        Fail(path, std::string("not accepted: ") + e.what());
    } catch (const nlohmann::json::exception& e) {
        Fail(path, std::string("not valid JSON (") + e.what() + ")");
    }
    if (!doc.is_object()) Fail(path, "expected an object holding a \"layers\" array");
    for (const auto& [key, value] : doc.items()) {
        if (key != "layers") Fail(path, "unknown entry \"" + key + "\"");
    }
    auto it = doc.find("layers");
    if (it == doc.end() || !it->is_array()) Fail(path, "\"layers\" must be an array of names");
    if (it->size() > 32) Fail(path, "\"layers\" has " + std::to_string(it->size()) + " names, at most 32");
    // Slots past the file's end stay empty: six names fill 0 to 5 and leave 6 to 31 unnamed.
    // "Default" is not carried over either.
    Table t;
    for (size_t i = 0; i < it->size(); ++i) {
        const auto& entry = (*it)[i];
        const std::string where = "layers[" + std::to_string(i) + "]";
        if (!entry.is_string()) Fail(path, where + " is not a string");
        t[i] = entry.get<std::string>();
        if (t[i].empty()) continue;  // an unused layer
        // Names must be unique because NameToLayer returns the first match, which would hide a
        // later duplicate.
        for (size_t j = 0; j < i; ++j) {
            if (t[j] == t[i]) Fail(path, where + " \"" + t[i] + "\" repeats layers[" + std::to_string(j) + "]");
        }
    }
    return t;
}

}  // namespace

void Layers::Load(const std::string& path) {
    std::string text;
    try {
        text = ReadWholeFile(path, FileKind::Data);
    } catch (const FileReadError& e) {
        Fail(path, "cannot be read: " + e.Reason());
    }
    // Parse throws before the assignment happens, so a bad file leaves the current table
    // untouched.
    Current() = Parse(path, text);
}

void Layers::LoadAsDefaults(const std::string& path) {
    Load(path);
    // Reached only if Load did not throw, so a failure keeps the old defaults too.
    Defaults() = Current();
}

void Layers::LoadDefaults() { Current() = Defaults(); }

int Layers::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this an empty name would match the first of
    // them.
    if (name.empty()) return -1;
    const Table& t = Current();
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == name) return static_cast<int>(i);
    }
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    return Current()[static_cast<size_t>(layer)];
}

LayerBits Layers::Mask(std::initializer_list<std::string_view> names) {
    LayerBits bits;
    for (std::string_view name : names) {
        int layer = NameToLayer(name);
        if (layer < 0) {
            Log::Error("Layers::Mask: no layer is named \"" + std::string(name) + "\"");
            continue;
        }
        bits = bits.With(layer);
    }
    return bits;
}

}  // namespace kv
