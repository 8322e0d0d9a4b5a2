#pragma once
// Reflection schemas: each authored class lists its fields once, in a static Describe, and that list
// drives copying (spawning), loading from data files and error messages.
//
//   static void Describe(kv::Schema<Cannon>& s) { s.Field("canShoot", &Cannon::canShoot); }
//
// A class meant to be derived from writes Describe as a template, so that a derived class can call it
// with its own schema and inherit the fields:
//
//   template <class S> static void Describe(S& s) { s.Field("damageableData", &Health::damageableData); }

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"

namespace kv {

/// Maps objects of a copied hierarchy to their copies, so that references inside the copy point into it.
class CloneMap {
public:
    void Add(const Object* source, Object* copy) { map_[source] = copy; }
    Object* Find(const Object* source) const {
        auto it = map_.find(source);
        return it == map_.end() ? nullptr : it->second;
    }

    template <class U>
    Ref<U> Remap(const Ref<U>& ref) const {
        U* target = ref.Get();
        if (!target) return ref;
        const Object* o = nullptr;
        if constexpr (std::is_base_of_v<Object, U>) o = target;
        else o = dynamic_cast<const Object*>(target);
        Object* copy = Find(o);
        if (!copy) return ref;  // points outside the copied hierarchy: shared as it is
        if constexpr (std::is_base_of_v<Object, U>) return Ref<U>(static_cast<U*>(copy));
        else return Ref<U>(dynamic_cast<U*>(copy));
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

template <class T>
class Schema;

/// How one field type is copied. Data-file reading and writing add their own traits next to this.
template <class M, class = void>
struct FieldCopy {
    static void Copy(M& dst, const M& src, const CloneMap&) { dst = src; }
};

template <class U>
struct FieldCopy<Ref<U>> {
    static void Copy(Ref<U>& dst, const Ref<U>& src, const CloneMap& map) { dst = map.Remap(src); }
};

template <class E>
struct FieldCopy<std::vector<E>> {
    static void Copy(std::vector<E>& dst, const std::vector<E>& src, const CloneMap& map) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) FieldCopy<E>::Copy(dst[i], src[i], map);
    }
};

/// One described field, type-erased. `owner` pointers are pointers to the schema's class.
struct FieldInfo {
    const char* name = nullptr;
    const std::type_info* type = nullptr;
    void (*copy)(const FieldInfo& self, void* dst, const void* src, const CloneMap& map) = nullptr;
    void* (*address)(const FieldInfo& self, void* owner) = nullptr;
    // The member pointer itself, stored as bytes so that no allocation is needed per field.
    alignas(std::max_align_t) unsigned char member[16] = {};
    const void* typeOps = nullptr;  // per-type extras registered by the data layer (see engine/assets)
};

class SchemaBase {
public:
    virtual ~SchemaBase() = default;
    const std::vector<FieldInfo>& Fields() const { return fields_; }
    const FieldInfo* Find(std::string_view name) const {
        for (const auto& f : fields_) {
            if (name == f.name) return &f;
        }
        return nullptr;
    }
    /// Copies every described field from src to dst (both of the schema's class).
    void CopyFields(void* dst, const void* src, const CloneMap& map) const {
        for (const auto& f : fields_) f.copy(f, dst, src, map);
    }

protected:
    std::vector<FieldInfo> fields_;
};

/// Hook for the data layer to attach its own per-type operations to each field as it is described.
template <class M>
struct FieldTypeOps {
    static const void* Get() { return nullptr; }
};

template <class T>
class Schema : public SchemaBase {
public:
    /// Declares a field; `member` may belong to a base class of T.
    template <class C, class M>
    Schema& Field(const char* name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "field of an unrelated class");
        M T::*mp = member;
        static_assert(sizeof(mp) <= sizeof(FieldInfo::member));
        FieldInfo f;
        f.name = name;
        f.type = &typeid(M);
        std::memcpy(f.member, &mp, sizeof(mp));
        f.copy = [](const FieldInfo& self, void* dst, const void* src, const CloneMap& map) {
            M T::*p;
            std::memcpy(&p, self.member, sizeof(p));
            FieldCopy<M>::Copy(static_cast<T*>(dst)->*p, static_cast<const T*>(src)->*p, map);
        };
        f.address = [](const FieldInfo& self, void* owner) -> void* {
            M T::*p;
            std::memcpy(&p, self.member, sizeof(p));
            return &(static_cast<T*>(owner)->*p);
        };
        f.typeOps = FieldTypeOps<M>::Get();
        for (auto& existing : fields_) {
            if (std::strcmp(existing.name, name) == 0) {
                existing = f;  // a derived class may redeclare a field
                return *this;
            }
        }
        fields_.push_back(f);
        return *this;
    }
};

template <class T>
constexpr bool HasDescribe = requires(Schema<T>& s) { T::Describe(s); };

/// The schema of T, built once. Classes without Describe have an empty schema.
template <class T>
const Schema<T>& SchemaOf() {
    static const Schema<T> schema = [] {
        Schema<T> s;
        if constexpr (HasDescribe<T>) T::Describe(s);
        return s;
    }();
    return schema;
}

/// Nested plain classes with a Describe are copied field by field, so their references are remapped too.
template <class M>
struct FieldCopy<M, std::enable_if_t<HasDescribe<M> && !std::is_base_of_v<Object, M>>> {
    static void Copy(M& dst, const M& src, const CloneMap& map) { SchemaOf<M>().CopyFields(&dst, &src, map); }
};

}  // namespace kv
