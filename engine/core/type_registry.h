#pragma once
// Component and data asset types by name, for data files. Types are registered explicitly (the game's
// list lives in one function), so that nothing depends on which object files the linker keeps.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_method.h"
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

    /// Offers `method` of T to data by `name`; `check` may refuse an argument (return the problem).
    template <class T>
    static void RegisterMethod(const char* name, void (T::*method)()) {
        AddMethod(MakeMethod<T>(name, ArgumentKind::None,
                                [method](T& t, const MethodArgument&) { (t.*method)(); }, {}));
    }
    template <class T>
    static void RegisterMethod(const char* name, void (T::*method)(int),
                               std::function<std::string(int)> check = {}) {
        AddMethod(MakeMethod<T>(name, ArgumentKind::Int, [method](T& t, const MethodArgument& a) { (t.*method)(a.intValue); },
                                check ? [check](const MethodArgument& a) { return check(a.intValue); }
                                      : std::function<std::string(const MethodArgument&)>{}));
    }
    template <class T>
    static void RegisterMethod(const char* name, void (T::*method)(float),
                               std::function<std::string(float)> check = {}) {
        AddMethod(MakeMethod<T>(name, ArgumentKind::Float,
                                [method](T& t, const MethodArgument& a) { (t.*method)(a.floatValue); },
                                check ? [check](const MethodArgument& a) { return check(a.floatValue); }
                                      : std::function<std::string(const MethodArgument&)>{}));
    }
    template <class T>
    static void RegisterMethod(const char* name, void (T::*method)(const std::string&),
                               std::function<std::string(const std::string&)> check = {}) {
        AddMethod(MakeMethod<T>(name, ArgumentKind::String,
                                [method](T& t, const MethodArgument& a) { (t.*method)(a.stringValue); },
                                check ? [check](const MethodArgument& a) { return check(a.stringValue); }
                                      : std::function<std::string(const MethodArgument&)>{}));
    }
    /// Registering the same type and name again replaces the earlier entry.
    static void AddMethod(ComponentMethod method);
    /// The method of that name offered by `component`'s type or one of its bases; null when none.
    static const ComponentMethod* FindMethod(const Component& component, std::string_view name);
    /// The names of the methods `component` offers, for messages ("EarnCoins, SpendCoins").
    static std::string MethodNames(const Component& component);

private:
    template <class T, class F>
    static ComponentMethod MakeMethod(const char* name, ArgumentKind kind, F call,
                                      std::function<std::string(const MethodArgument&)> check) {
        ComponentMethod m;
        m.typeName = T::StaticType().name;
        m.name = name;
        m.argument = kind;
        m.appliesTo = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        m.invoke = [call](Component& c, const MethodArgument& a) { call(dynamic_cast<T&>(c), a); };
        m.check = std::move(check);
        return m;
    }
};

}  // namespace kv
