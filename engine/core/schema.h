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
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/curve.h"
#include "engine/math/layer_bits.h"
#include "engine/math/quat.h"
#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace kv {

// --- field type descriptions (what a data file may hold for a field) --------------------------------

enum class FieldKind : uint8_t {
    Bool, Int, Float, Double, String, Vec2, Vec3, Quat, Rgba, LayerBits, Curve, Enum, Ref, List, Struct, Other
};

/// Names of an enum's values in declaration order, for data files; declare with KV_ENUM_NAMES.
template <class E>
struct EnumNames {
    static constexpr bool defined = false;
    static const char* const* Names() { return nullptr; }
    static constexpr int count = 0;
};

class SchemaBase;

/// How a field's type is read from data: a closed set of kinds, with functions for the open ones.
struct TypeDesc {
    FieldKind kind = FieldKind::Other;
    const char* name = "";
    // Enum: values as ints, optional names.
    int (*enumGet)(const void* field) = nullptr;
    void (*enumSet)(void* field, int value) = nullptr;
    const char* const* enumNames = nullptr;
    int enumCount = 0;
    // Ref: false when the candidate is not of the referenced type.
    bool (*refAssign)(void* field, Object* candidate) = nullptr;
    // List.
    const TypeDesc* element = nullptr;
    size_t (*listSize)(const void* list) = nullptr;
    void (*listResize)(void* list, size_t n) = nullptr;
    void* (*listAt)(void* list, size_t i) = nullptr;
    // Struct.
    const SchemaBase* (*structSchema)() = nullptr;
};

template <class M>
const TypeDesc& TypeDescOf();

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
/// The values an authored number may take, both ends included; a data file holding another is refused at
/// load. For vectors it holds for each component.
struct FieldRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool Contains(double v) const { return v >= min && v <= max; }
    bool Bounded() const { return min > -std::numeric_limits<double>::infinity() || max < std::numeric_limits<double>::infinity(); }
};
inline constexpr FieldRange InRange(double min, double max) { return FieldRange{min, max}; }

struct FieldInfo {
    const char* name = nullptr;
    const std::type_info* type = nullptr;
    void (*copy)(const FieldInfo& self, void* dst, const void* src, const CloneMap& map) = nullptr;
    void* (*address)(const FieldInfo& self, void* owner) = nullptr;
    // The member pointer itself, stored as bytes so that no allocation is needed per field.
    alignas(std::max_align_t) unsigned char member[16] = {};
    const TypeDesc* desc = nullptr;
    FieldRange range;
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
    /// The class's `void Validate() const`, run after its fields are read from data; it throws
    /// kv::FieldError (engine/core/field_error.h) for a value it refuses. Null when the class has none.
    void (*validate)(const void* owner) = nullptr;

protected:
    std::vector<FieldInfo> fields_;
};

template <class T>
class Schema : public SchemaBase {
public:
    /// Declares a field; `member` may belong to a base class of T. A range is for numbers, vectors of
    /// numbers and lists of them, and is checked when a data file sets the field.
    template <class C, class M>
    Schema& Field(const char* name, M C::*member, FieldRange range = {}) {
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
        f.desc = &TypeDescOf<M>();
        f.range = range;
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
        if constexpr (requires(const T& t) { t.Validate(); }) {
            s.validate = [](const void* owner) { static_cast<const T*>(owner)->Validate(); };
        }
        return s;
    }();
    return schema;
}

/// Nested plain classes with a Describe are copied field by field, so their references are remapped too.
template <class M>
struct FieldCopy<M, std::enable_if_t<HasDescribe<M> && !std::is_base_of_v<Object, M>>> {
    static void Copy(M& dst, const M& src, const CloneMap& map) { SchemaOf<M>().CopyFields(&dst, &src, map); }
};

namespace detail {
template <class T>
struct IsList : std::false_type {};
template <class E>
struct IsList<std::vector<E>> : std::true_type {};
template <class T>
struct IsRefType : std::false_type {};
template <class U>
struct IsRefType<Ref<U>> : std::true_type {};
}  // namespace detail

template <class M>
const TypeDesc& TypeDescOf() {
    static const TypeDesc desc = [] {
        TypeDesc d;
        if constexpr (std::is_same_v<M, bool>) {
            d.kind = FieldKind::Bool, d.name = "bool";
        } else if constexpr (std::is_enum_v<M>) {
            d.kind = FieldKind::Enum, d.name = "enum";
            d.enumGet = [](const void* f) { return static_cast<int>(*static_cast<const M*>(f)); };
            d.enumSet = [](void* f, int v) { *static_cast<M*>(f) = static_cast<M>(v); };
            d.enumNames = EnumNames<M>::Names();
            d.enumCount = EnumNames<M>::count;
        } else if constexpr (std::is_same_v<M, int>) {
            d.kind = FieldKind::Int, d.name = "int";
        } else if constexpr (std::is_same_v<M, float>) {
            d.kind = FieldKind::Float, d.name = "float";
        } else if constexpr (std::is_same_v<M, double>) {
            d.kind = FieldKind::Double, d.name = "double";
        } else if constexpr (std::is_same_v<M, std::string>) {
            d.kind = FieldKind::String, d.name = "string";
        } else if constexpr (std::is_same_v<M, Vec2>) {
            d.kind = FieldKind::Vec2, d.name = "Vec2";
        } else if constexpr (std::is_same_v<M, Vec3>) {
            d.kind = FieldKind::Vec3, d.name = "Vec3";
        } else if constexpr (std::is_same_v<M, Quat>) {
            d.kind = FieldKind::Quat, d.name = "rotation";
        } else if constexpr (std::is_same_v<M, Rgba>) {
            d.kind = FieldKind::Rgba, d.name = "Rgba";
        } else if constexpr (std::is_same_v<M, LayerBits>) {
            d.kind = FieldKind::LayerBits, d.name = "LayerBits";
        } else if constexpr (std::is_same_v<M, Curve>) {
            d.kind = FieldKind::Curve, d.name = "Curve";
        } else if constexpr (detail::IsRefType<M>::value) {
            using U = std::remove_reference_t<decltype(*std::declval<M>().Get())>;
            d.kind = FieldKind::Ref, d.name = "reference";
            d.refAssign = [](void* f, Object* candidate) {
                if (!candidate) {
                    *static_cast<M*>(f) = M();
                    return true;
                }
                U* typed = dynamic_cast<U*>(candidate);
                if (!typed) return false;
                *static_cast<M*>(f) = M(typed);
                return true;
            };
        } else if constexpr (detail::IsList<M>::value) {
            using E = typename M::value_type;
            d.kind = FieldKind::List, d.name = "list";
            d.element = &TypeDescOf<E>();
            d.listSize = [](const void* l) { return static_cast<const M*>(l)->size(); };
            d.listResize = [](void* l, size_t n) { static_cast<M*>(l)->resize(n); };
            d.listAt = [](void* l, size_t i) -> void* {
                if constexpr (std::is_same_v<E, bool>) {
                    return nullptr;  // std::vector<bool> has no addressable elements: not supported in data
                } else {
                    return &(*static_cast<M*>(l))[i];
                }
            };
        } else if constexpr (HasDescribe<M>) {
            d.kind = FieldKind::Struct, d.name = "record";
            d.structSchema = []() -> const SchemaBase* { return &SchemaOf<M>(); };
        }
        return d;
    }();
    return desc;
}

}  // namespace kv

/// Names an enum's values (in declaration order, from 0) for data files: KV_ENUM_NAMES(Ease, "Linear", ...)
/// Use at global scope.
#define KV_ENUM_NAMES(E, ...)                                                     \
    template <>                                                                    \
    struct kv::EnumNames<E> {                                                      \
        static constexpr bool defined = true;                                      \
        static constexpr const char* kNames[] = {__VA_ARGS__};                    \
        static const char* const* Names() { return kNames; }                       \
        static constexpr int count = static_cast<int>(sizeof(kNames) / sizeof(kNames[0])); \
    };
