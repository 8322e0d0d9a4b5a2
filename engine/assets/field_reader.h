#pragma once
// Reads described fields from JSON. Values per field type:
//   bool, numbers, strings as themselves; Vec2/Vec3 as [x, y(, z)]; rotations as Euler degrees [x, y, z];
//   Rgba as [r, g, b(, a)] or "#RRGGBB(AA)"; LayerBits as a list of layer names or numbers; Curve as
//   [[time, value(, inTangent, outTangent)], ...]; enums by name (or number); lists as arrays; records as
//   objects; references as "data/x.asset.json" (a data asset), {"template": "templates/y.template.json"}
//   (a template, or the first matching component on its root), {"ref": "localId"} (an object or component
//   of the same file; "instanceId/localId" reaches into a template instance), or null.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/schema.h"

namespace kv {

/// What the field reader needs from its loader to turn reference values into objects.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    /// Each returns null when nothing has that name; errors of the files they load are thrown.
    virtual Object* ResolveLocal(std::string_view id) = 0;
    virtual Object* ResolveAsset(std::string_view path) = 0;
    virtual Object* ResolveTemplate(std::string_view path) = 0;
};

struct ReadContext {
    std::string file;
    std::string objectPath;
    RefResolver* resolver = nullptr;
};

/// Reads every member of `fields` into `owner` (an instance of the schema's class). An unknown field or a
/// wrong value throws AssetError naming the file, the object path and the field.
void ReadFields(const SchemaBase& schema, void* owner, const nlohmann::json& fields, const ReadContext& ctx,
                std::string_view typeName);

/// Reads one value of a described type into `field`; `fieldName` is for messages ("checkpoints[2]").
void ReadValue(const TypeDesc& desc, void* field, const nlohmann::json& value, const ReadContext& ctx,
               const std::string& fieldName);

/// A layer given by name or number (0..31); throws AssetError naming `fieldName` otherwise.
int ReadLayerNumber(const nlohmann::json& value, const ReadContext& ctx, const std::string& fieldName);

/// Turns a layer name into its number; -1 when unknown. Set by the physics layer table.
using LayerNameLookup = int (*)(std::string_view);
void SetLayerNameLookup(LayerNameLookup lookup);
int LookUpLayer(std::string_view name);

}  // namespace kv
