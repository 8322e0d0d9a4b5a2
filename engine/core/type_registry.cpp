/*
 * Holds the process-wide tables that turn names into component types, asset types and callable
 * methods. Each operation reaches them through Get() and keeps the one mutex locked until it
 * returns. Types are stored as pointers to the caller's objects, while methods are moved in and
 * owned here.
 */
#include "engine/core/type_registry.h"

#include <deque>
#include <map>
#include <mutex>

namespace kv {
namespace {
struct Tables {
    std::mutex mutex;  // the scene loader thread looks types up
    // The transparent std::less<> lets find() take a string_view without building a std::string.
    std::map<std::string, const ComponentType*, std::less<>> components;
    std::map<std::string, const AssetType*, std::less<>> assets;
    std::deque<ComponentMethod> methods;  // stable addresses: FindMethod hands out pointers
};
Tables& Get() {
    static Tables t;
    return t;
}
}  // namespace

void TypeRegistry::Add(const ComponentType& type) {
    auto& t = Get();
    std::lock_guard lock(t.mutex);
    // Only the address is kept, so the type must outlive its entry; a later type with the same
    // name replaces it.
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

void TypeRegistry::AddMethod(ComponentMethod method) {
    auto& t = Get();
    std::lock_guard lock(t.mutex);
    for (auto& m : t.methods) {
        if (m.typeName == method.typeName && m.name == method.name) {
            // Assigning in place keeps the entry's address and its position in the search order.
            m = std::move(method);
            return;
        }
    }
    t.methods.push_back(std::move(method));
}

const ComponentMethod* TypeRegistry::FindMethod(const Component& component, std::string_view name) {
    auto& t = Get();
    std::lock_guard lock(t.mutex);
    for (const auto& m : t.methods) {
        // The first match in registration order wins, even if a more derived type offers the same
        // name later.
        if (m.name == name && m.appliesTo(component)) return &m;
    }
    return nullptr;
}

std::string TypeRegistry::MethodNames(const Component& component) {
    auto& t = Get();
    std::lock_guard lock(t.mutex);
    std::string names;
    for (const auto& m : t.methods) {
        if (m.appliesTo(component)) names += (names.empty() ? "" : ", ") + m.name;
    }
    return names;
}

}  // namespace kv
