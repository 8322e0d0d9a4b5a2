#pragma once
// Turns a described record into the save file's text and back: a compact JSON object with one member per
// described field, in declared order, then Base64 of its UTF-8 bytes. Field types: bool, int, float,
// std::string. Floats are written in the shortest form that reads back to the same 32-bit value.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/schema.h"

namespace QuenlowGames::SaveSystem {

class Saver {
public:
    /// Replaces the file in one step; throws std::runtime_error naming the file (the old file stays).
    template <class T>
    static void Save(const T& data, const std::string& savePath) {
        SaveRecord(SchemaFor<T>(), &data, savePath);
    }

    /// Throws std::runtime_error naming the file and the problem; absent members keep T{}'s or `defaults`'.
    // Absent members are logged as a warning; members T lacks are ignored.
    template <class T>
    static T Load(const std::string& savePath) {
        return Load(savePath, T{});
    }
    template <class T>
    static T Load(const std::string& savePath, const T& defaults) {
        T record = defaults;
        LoadRecord(SchemaFor<T>(), &record, savePath);
        return record;
    }

    /// The file's Base64 text without what a hand edit adds (a leading byte-order mark, trailing white
    /// space); throws std::runtime_error naming the file when it cannot be read or holds nothing else.
    static std::string ReadText(const std::string& savePath);

    /// The JSON text alone: compact, or indented by two spaces for people to read.
    template <class T>
    static std::string ToJson(const T& data, bool pretty = false) {
        return WriteJson(SchemaFor<T>(), &data, pretty);
    }
    /// Throws std::runtime_error naming no file; absent and unknown member names go to the lists given.
    // A copy of `defaults` with the members of a JSON object read over it.
    template <class T>
    static T FromJson(std::string_view json, const T& defaults, std::vector<std::string>* missing = nullptr,
                      std::vector<std::string>* unknown = nullptr) {
        T record = defaults;
        ReadJson(SchemaFor<T>(), &record, json, missing, unknown);
        return record;
    }

private:
    template <class T>
    static const kv::SchemaBase& SchemaFor() {
        static_assert(kv::HasDescribe<T>, "a saved record lists its fields in a static Describe");
        return kv::SchemaOf<T>();
    }

    static void SaveRecord(const kv::SchemaBase& schema, const void* record, const std::string& savePath);
    static void LoadRecord(const kv::SchemaBase& schema, void* record, const std::string& savePath);
    static std::string WriteJson(const kv::SchemaBase& schema, const void* record, bool pretty);
    static void ReadJson(const kv::SchemaBase& schema, void* record, std::string_view json,
                         std::vector<std::string>* missing, std::vector<std::string>* unknown);
};

}  // namespace QuenlowGames::SaveSystem
