/*
 * Turns JSON values into typed members of C++ objects, guided by schemas. ReadFields looks up each
 * key, gets the member's address and hands both to ReadValue, which switches on the field's kind
 * and calls itself for list elements and nested records. After each member is written CheckRange
 * tests it, and once a whole record is read RunValidate applies the schema's own check. References
 * go through the resolver in the ReadContext, layer names through a lookup shared by the whole
 * process. Failures in the data leave as AssetError, and members written before one keep their new
 * values.
 */
#include "engine/assets/field_reader.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/assets/asset_error.h"
#include "engine/core/field_error.h"
#include "engine/core/file_reader.h"
#include "engine/core/json_limits.h"
#include "engine/core/scene_object.h"

namespace kv {
namespace {

using json = nlohmann::json;

// Null until SetLayerNameLookup is called; until then LookUpLayer answers -1, so every layer name
// is refused as unknown while layer numbers still work.
LayerNameLookup gLayerLookup = nullptr;

// `prefix` names the record inside its owner ("clickActions[0]"), empty for a component or an asset.
void RunValidate(const SchemaBase& schema, const void* owner, const ReadContext& ctx, const std::string& prefix) {
    if (!schema.validate) return;
    try {
        schema.validate(owner);
    } catch (const FieldError& e) {
        // Joins the record's place to the field the check named: "clickActions[0]" and "delay"
        // give "clickActions[0].delay". If the check named no field, the record itself is
        // reported.
        std::string field = prefix.empty() ? e.Field() : e.Field().empty() ? prefix : prefix + "." + e.Field();
        throw AssetError(ctx.file, ctx.objectPath, field, e.what());
    }
}

// Being noreturn lets functions that return a value end in a call to this, and lets callers use a
// value right after their test.
[[noreturn]] void Fail(const ReadContext& ctx, const std::string& field, const std::string& problem) {
    throw AssetError(ctx.file, ctx.objectPath, field, problem);
}

std::string Shown(const json& v) { return ShownJson(v); }

// A whole number within [min, max]; unsigned values beyond int64's range never wrap to negatives.
bool WholeNumberIn(const json& v, int64_t min, int64_t max, int64_t& out) {
    // Tested first because is_number_integer is also true for unsigned values. Reading
    // 18446744073709551615 as int64_t would give -1, which a range with a negative minimum would
    // accept. The cast of max needs max to be zero or more, since a negative one would turn into a
    // huge limit.
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(max)) return false;
        out = static_cast<int64_t>(u);
        return out >= min;
    }
    if (!v.is_number_integer()) return false;
    out = v.get<int64_t>();
    return out >= min && out <= max;
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", v);  // a float's digits
    return text;
}

// The field's range, where its schema gives one, over the value just read.
void CheckRange(const FieldInfo& fi, const void* f, const ReadContext& ctx, const std::string& field) {
    const FieldRange& r = fi.range;
    // Runs after the value is stored, so a value out of range is already in the field when this
    // throws.
    if (!r.Bounded()) return;
    auto check = [&](double v, const std::string& name) {
        if (!r.Contains(v)) {
            Fail(ctx, name, "must be from " + Number(r.min) + " to " + Number(r.max) + ", found " + Number(v));
        }
    };
    auto checkKind = [&](FieldKind kind, const void* p, const std::string& name) {
        switch (kind) {
            case FieldKind::Int: return check(*static_cast<const int*>(p), name);
            case FieldKind::Float: return check(*static_cast<const float*>(p), name);
            case FieldKind::Double: return check(*static_cast<const double*>(p), name);
            case FieldKind::Vec2: {
                const auto& v = *static_cast<const Vec2*>(p);
                check(v.x, name), check(v.y, name);
                return;
            }
            case FieldKind::Vec3: {
                const auto& v = *static_cast<const Vec3*>(p);
                check(v.x, name), check(v.y, name), check(v.z, name);
                return;
            }
            default:
                // A logic_error and not an AssetError: the mistake is in the schema, and no edit
                // of the data file could cure it.
                throw std::logic_error(std::string("field '") + fi.name + "' has a range but is not a number");
        }
    };
    if (fi.desc->kind == FieldKind::List) {
        // The list accessors take a plain void*; the elements are only read here. A range on a
        // list applies to each element, and the message names the one that broke it, such as
        // "speeds[2]".
        void* list = const_cast<void*>(f);
        for (size_t i = 0; i < fi.desc->listSize(list); ++i) {
            checkKind(fi.desc->element->kind, fi.desc->listAt(list, i), field + "[" + std::to_string(i) + "]");
        }
        return;
    }
    checkKind(fi.desc->kind, f, field);
}

float Number(const json& v, const ReadContext& ctx, const std::string& field) {
    if (!v.is_number()) Fail(ctx, field, "expected a number, found " + Shown(v));
    double d = v.get<double>();
    if (!std::isfinite(d)) Fail(ctx, field, "expected a finite number");
    return static_cast<float>(d);
}

// Takes from minCount to N numbers and leaves the missing ones at zero. With N = 4 and minCount =
// 2, [0, 1] gives {0, 1, 0, 0}, while a list of one or five is refused. Callers for which zero is
// the wrong default must look at v.size() themselves.
template <size_t N>
std::array<float, N> Numbers(const json& v, const ReadContext& ctx, const std::string& field, size_t minCount) {
    std::array<float, N> out{};
    if (!v.is_array() || v.size() < minCount || v.size() > N) {
        std::string want = minCount == N ? std::to_string(N) : std::to_string(minCount) + " to " + std::to_string(N);
        Fail(ctx, field, "expected a list of " + want + " numbers, found " + Shown(v));
    }
    for (size_t i = 0; i < v.size(); ++i) out[i] = Number(v[i], ctx, field);
    return out;
}

Rgba ReadColour(const json& v, const ReadContext& ctx, const std::string& field) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        // Seven characters are '#' and six digits, nine are '#' and eight. Eight digits of four
        // bits fill the 32 bits exactly, so the length test also keeps the shifting below from
        // losing digits.
        bool ok = !s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9);
        uint32_t bits = 0;
        for (size_t i = 1; ok && i < s.size(); ++i) {
            char c = s[i];
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (d < 0) ok = false;
            bits = bits * 16 + static_cast<uint32_t>(d < 0 ? 0 : d);
        }
        if (!ok) Fail(ctx, field, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + Shown(v));
        // Six digits carry no alpha, so they move up a byte and get full alpha: "#FF8000" becomes
        // 0xFF8000FF.
        if (s.size() == 7) bits = (bits << 8) | 0xFFu;
        return Rgba::FromHex(bits);
    }
    auto n = Numbers<4>(v, ctx, field, 3);
    // Numbers fills a missing fourth entry with 0, which would make a three-number colour fully
    // transparent, so alpha is set to 1 here.
    return Rgba{n[0], n[1], n[2], v.size() == 4 ? n[3] : 1.0f};
}

Curve ReadCurve(const json& v, const ReadContext& ctx, const std::string& field) {
    const json* keys = &v;
    // Both a bare list of keys and a record holding it under "keys" are accepted. The contains
    // test must come first, because operator[] on a const json needs the key to exist.
    if (v.is_object() && v.contains("keys")) keys = &v["keys"];
    if (!keys->is_array()) Fail(ctx, field, "expected a curve: a list of [time, value, inTangent, outTangent]");
    std::vector<Keyframe> frames;
    for (const auto& k : *keys) {
        // A key needs time and value; tangents left out are zero, so [0.5, 2] is read as {0.5, 2,
        // 0, 0}.
        auto n = Numbers<4>(k, ctx, field, 2);
        frames.push_back(Keyframe{n[0], n[1], n[2], n[3]});
    }
    return Curve(std::move(frames));
}

// The shape of the JSON value picks the resolver call: text asks for a data asset, "ref" for
// something in the same file, "template" for a template. Null is handled before the resolver is
// looked at, so an empty reference can be read even where no resolver is given.
Object* ReadReference(const json& v, const ReadContext& ctx, const std::string& field) {
    if (v.is_null()) return nullptr;
    if (!ctx.resolver) Fail(ctx, field, "references cannot be read here");
    if (v.is_string()) {
        std::string path = v.get<std::string>();
        // Checked before the path is used to look anything up or is quoted in a message.
        if (auto problem = PathControlProblem(path)) Fail(ctx, field, *problem);
        Object* o = ctx.resolver->ResolveAsset(path);
        if (!o) Fail(ctx, field, "no data asset \"" + path + "\"");
        return o;
    }
    // Exactly one key is required, so a record with both "ref" and "template" is refused instead
    // of one silently winning.
    if (v.is_object() && v.size() == 1 && v.contains("ref") && v["ref"].is_string()) {
        std::string id = v["ref"].get<std::string>();
        Object* o = ctx.resolver->ResolveLocal(id);
        if (!o) Fail(ctx, field, "no object or component with id \"" + id + "\" in this file");
        return o;
    }
    if (v.is_object() && v.size() == 1 && v.contains("template") && v["template"].is_string()) {
        std::string path = v["template"].get<std::string>();
        if (auto problem = PathControlProblem(path)) Fail(ctx, field, *problem);
        Object* o = ctx.resolver->ResolveTemplate(path);
        if (!o) Fail(ctx, field, "no template \"" + path + "\"");
        return o;
    }
    Fail(ctx, field,
         "expected a reference: \"data/....asset.json\", {\"template\": \"...\"}, {\"ref\": \"id\"} or null, found " +
             Shown(v));
}

// A reference that names an object also fits a field of a component type on that object.
void AssignReference(const TypeDesc& desc, void* fieldPtr, Object* target, const ReadContext& ctx,
                     const std::string& field) {
    // The target itself is tried first, so a field that can hold the scene object gets the object.
    // Only when that fails are its components tried, in their stored order, and the first that
    // fits is taken; with two of the same type the later one cannot be reached this way.
    if (desc.refAssign(fieldPtr, target)) return;
    if (auto* obj = dynamic_cast<SceneObject*>(target)) {
        for (const auto& c : obj->Components()) {
            if (desc.refAssign(fieldPtr, c.get())) return;
        }
        Fail(ctx, field, "object '" + obj->Path() + "' has no component of the referenced type");
    }
    Fail(ctx, field, "the referenced object is not of the field's type");
}

}  // namespace

int ReadLayerNumber(const json& v, const ReadContext& ctx, const std::string& field) {
    // Whole numbers are checked here and never passed to the lookup; a fraction such as 2.0 is not
    // an integer in JSON terms and falls through to the last message.
    if (v.is_number_integer()) {
        int64_t layer = 0;
        if (!WholeNumberIn(v, 0, 31, layer)) Fail(ctx, field, "layer " + Shown(v) + " is outside 0..31");
        return static_cast<int>(layer);
    }
    if (v.is_string()) {
        int layer = LookUpLayer(v.get<std::string>());
        if (layer < 0) Fail(ctx, field, "unknown layer \"" + v.get<std::string>() + "\"");
        return layer;
    }
    Fail(ctx, field, "expected a layer name or number, found " + Shown(v));
}

void SetLayerNameLookup(LayerNameLookup lookup) { gLayerLookup = lookup; }
int LookUpLayer(std::string_view name) { return gLayerLookup ? gLayerLookup(name) : -1; }

// The caller must pass an f that points to a live object of exactly the type desc describes,
// because each case casts it without a check. Each simple kind is converted fully before it is
// stored, so a refused value leaves that field as it was.
void ReadValue(const TypeDesc& desc, void* f, const json& v, const ReadContext& ctx, const std::string& field) {
    switch (desc.kind) {
        case FieldKind::Bool:
            if (!v.is_boolean()) Fail(ctx, field, "expected true or false, found " + Shown(v));
            *static_cast<bool*>(f) = v.get<bool>();
            return;
        case FieldKind::Int: {
            if (!v.is_number_integer()) Fail(ctx, field, "expected a whole number, found " + Shown(v));
            int64_t n = 0;
            // Tested in 64 bits before narrowing: 3000000000 is a whole number but does not fit an
            // int, and is refused instead of being cut.
            if (!WholeNumberIn(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), n)) {
                Fail(ctx, field, "number out of range: " + Shown(v));
            }
            *static_cast<int*>(f) = static_cast<int>(n);
            return;
        }
        case FieldKind::Float:
            *static_cast<float*>(f) = Number(v, ctx, field);
            return;
        case FieldKind::Double:
            if (!v.is_number()) Fail(ctx, field, "expected a number, found " + Shown(v));
            *static_cast<double*>(f) = v.get<double>();
            return;
        case FieldKind::String:
            if (!v.is_string()) Fail(ctx, field, "expected a text in quotes, found " + Shown(v));
            *static_cast<std::string*>(f) = v.get<std::string>();
            return;
        case FieldKind::Vec2: {
            auto n = Numbers<2>(v, ctx, field, 2);
            *static_cast<Vec2*>(f) = Vec2{n[0], n[1]};
            return;
        }
        case FieldKind::Vec3: {
            auto n = Numbers<3>(v, ctx, field, 3);
            *static_cast<Vec3*>(f) = Vec3{n[0], n[1], n[2]};
            return;
        }
        case FieldKind::Quat: {
            // Three Euler angles are expected, not the four parts of a quaternion.
            auto n = Numbers<3>(v, ctx, field, 3);
            *static_cast<Quat*>(f) = Quat::Euler(n[0], n[1], n[2]);
            return;
        }
        case FieldKind::Rgba:
            *static_cast<Rgba*>(f) = ReadColour(v, ctx, field);
            return;
        case FieldKind::LayerBits: {
            // A bare number is the whole mask, while numbers inside a list are layer numbers: 5
            // sets bits 0 and 2, [5] means layer 5. An empty list gives the starting value of
            // LayerBits.
            LayerBits bits;
            if (v.is_number_integer() && !v.is_array()) {
                int64_t n = 0;
                if (!WholeNumberIn(v, 0, 0xFFFFFFFFll, n)) Fail(ctx, field, "layer mask out of range: " + Shown(v));
                bits.value = static_cast<uint32_t>(n);
            } else if (v.is_array()) {
                for (const auto& e : v) bits = bits.With(ReadLayerNumber(e, ctx, field));
            } else {
                Fail(ctx, field, "expected a list of layer names, found " + Shown(v));
            }
            *static_cast<LayerBits*>(f) = bits;
            return;
        }
        case FieldKind::Curve:
            *static_cast<Curve*>(f) = ReadCurve(v, ctx, field);
            return;
        case FieldKind::Enum: {
            if (v.is_number_integer()) {
                int64_t n = 0;
                // With a known count of N values, numbers 0 to N-1 are accepted; three values
                // allow 0, 1 and 2. With a count of zero there is nothing to compare with, so any
                // int passes.
                const int64_t last = desc.enumCount > 0 ? desc.enumCount - 1 : std::numeric_limits<int>::max();
                const int64_t first = desc.enumCount > 0 ? 0 : std::numeric_limits<int>::min();
                if (!WholeNumberIn(v, first, last, n)) Fail(ctx, field, "no such value: " + Shown(v));
                desc.enumSet(f, static_cast<int>(n));
                return;
            }
            if (v.is_string() && desc.enumNames) {
                std::string s = v.get<std::string>();
                // The position of a name in the table is the number stored, so the names must
                // stand in the order of the enum's values, counted from 0. The comparison is
                // exact, including case.
                for (int i = 0; i < desc.enumCount; ++i) {
                    if (s == desc.enumNames[i]) {
                        desc.enumSet(f, i);
                        return;
                    }
                }
                std::string known;
                for (int i = 0; i < desc.enumCount; ++i) known += (i ? ", " : "") + std::string(desc.enumNames[i]);
                Fail(ctx, field, "unknown value \"" + s + "\" (known: " + known + ")");
            }
            Fail(ctx, field, "expected a value name, found " + Shown(v));
        }
        case FieldKind::Ref:
            AssignReference(desc, f, ReadReference(v, ctx, field), ctx, field);
            return;
        case FieldKind::List: {
            if (!v.is_array()) Fail(ctx, field, "expected a list, found " + Shown(v));
            // The list gets its final size before any element address is taken, so no later growth
            // can move an element while it is being read. Old content beyond the new size goes,
            // and an empty array empties the list.
            desc.listResize(f, v.size());
            for (size_t i = 0; i < v.size(); ++i) {
                void* e = desc.listAt(f, i);
                std::string name = field + "[" + std::to_string(i) + "]";
                if (!e) Fail(ctx, name, "lists of this type cannot be read from data");
                ReadValue(*desc.element, e, v[i], ctx, name);
            }
            return;
        }
        case FieldKind::Struct: {
            if (!v.is_object()) Fail(ctx, field, "expected a record {...}, found " + Shown(v));
            const SchemaBase& schema = *desc.structSchema();
            // Only keys present in the data are written; members not mentioned keep what they held
            // before. Each member is range-checked as soon as it is read, so the first bad one
            // ends the reading.
            for (const auto& [key, value] : v.items()) {
                const FieldInfo* fi = schema.Find(key);
                if (!fi) Fail(ctx, field + "." + key, "unknown field");
                void* member = fi->address(*fi, f);
                ReadValue(*fi->desc, member, value, ctx, field + "." + key);
                CheckRange(*fi, member, ctx, field + "." + key);
            }
            // Must follow the loop, since the check may compare several members with each other.
            // Inner records have been checked by then, and this happens for an empty record too.
            RunValidate(schema, f, ctx, field);
            return;
        }
        case FieldKind::Other:
            Fail(ctx, field, "fields of this type cannot be read from data");
    }
}

// The outermost step for a component or an asset: the same loop as for nested records, but field
// names start without a prefix. It does not undo anything on failure, so after an exception the
// owner may be partly filled.
void ReadFields(const SchemaBase& schema, void* owner, const json& fields, const ReadContext& ctx,
                std::string_view typeName) {
    if (!fields.is_object()) Fail(ctx, "", std::string("the fields of ") + std::string(typeName) + " must be a record {...}");
    for (const auto& [key, value] : fields.items()) {
        const FieldInfo* fi = schema.Find(key);
        if (!fi) Fail(ctx, key, std::string("unknown field of ") + std::string(typeName));
        void* member = fi->address(*fi, owner);
        ReadValue(*fi->desc, member, value, ctx, key);
        CheckRange(*fi, member, ctx, key);
    }
    // The empty prefix makes errors carry the field name just as the check gave it.
    RunValidate(schema, owner, ctx, "");
}

}  // namespace kv
