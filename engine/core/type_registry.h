#pragma once
// Component and data asset types by name, for data files. Types are registered explicitly (the game's
// list lives in one function), so that nothing depends on which object files the linker keeps.

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/data_asset.h"

namespace kv {

class TypeRegistry {
public:
    static void Add(const ComponentType& type);
    static void Add(const AssetType& type);
    template <class T>
    static void Register() {
        Add(T::StaticType());
    }

    /// Null when no such type was registered.
    static const ComponentType* FindComponent(std::string_view name);
    static const AssetType* FindAsset(std::string_view name);
};

}  // namespace kv
