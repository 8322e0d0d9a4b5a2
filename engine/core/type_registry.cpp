#include "engine/core/type_registry.h"

#include <map>
#include <mutex>

namespace kv {
namespace {
struct Tables {
    std::mutex mutex;  // the scene loader thread looks types up
    std::map<std::string, const ComponentType*, std::less<>> components;
    std::map<std::string, const AssetType*, std::less<>> assets;
};
Tables& Get() {
    static Tables t;
    return t;
}
}  // namespace

void TypeRegistry::Add(const ComponentType& type) {
    auto& t = Get();
    std::lock_guard lock(t.mutex);
    t.components[type.name] = &type;
}

void TypeRegistry::Add(const AssetType& type) {
    auto& t = Get();
    std::lock_guard lock(t.mutex);
    t.assets[type.name] = &type;
}

const ComponentType* TypeRegistry::FindComponent(std::string_view name) {
    auto& t = Get();
    std::lock_guard lock(t.mutex);
    auto it = t.components.find(name);
    return it == t.components.end() ? nullptr : it->second;
}

const AssetType* TypeRegistry::FindAsset(std::string_view name) {
    auto& t = Get();
    std::lock_guard lock(t.mutex);
    auto it = t.assets.find(name);
    return it == t.assets.end() ? nullptr : it->second;
}

}  // namespace kv
