#pragma once
// DataAsset: authored data loaded from assets/data/**.asset.json, one shared instance per file and
// process. Changes made at run time are seen by every user until the process ends.

#include <string>

#include "engine/core/object.h"
#include "engine/core/schema.h"

namespace kv {

class DataAsset;

/// Per-type information of a data asset class: name, factory and field schema.
struct AssetType {
    const char* name = "";
    DataAsset* (*create)() = nullptr;  // null for abstract types
    const SchemaBase* schema = nullptr;

    template <class T>
    static AssetType Make(const char* typeName) {
        AssetType t;
        t.name = typeName;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            t.create = []() -> DataAsset* { return new T(); };
        }
        t.schema = &SchemaOf<T>();
        return t;
    }
};

class DataAsset : public Object {
public:
    ~DataAsset() override = default;
    virtual const AssetType& Type() const = 0;

    /// The file it was loaded from, relative to the assets folder ("data/PlayerCombat.asset.json"), or
    /// empty for an asset made in code.
    const std::string& Path() const { return path_; }
    /// The file name without folders and extensions ("PlayerCombat").
    std::string Name() const;
    void SetPath(std::string path) { path_ = std::move(path); }

private:
    std::string path_;
};

inline std::string DataAsset::Name() const {
    std::string n = path_;
    if (auto slash = n.find_last_of('/'); slash != std::string::npos) n = n.substr(slash + 1);
    if (auto dot = n.find('.'); dot != std::string::npos) n = n.substr(0, dot);
    return n;
}

}  // namespace kv

/// In the body of every data asset class.
#define KV_DATA_ASSET(T)                                                          \
public:                                                                           \
    static const ::kv::AssetType& StaticType() {                                  \
        static const ::kv::AssetType type = ::kv::AssetType::Make<T>(#T);         \
        return type;                                                              \
    }                                                                             \
    const ::kv::AssetType& Type() const override { return StaticType(); }        \
                                                                                  \
private:
