#pragma once
// Reads the object trees of template and scene files into detached objects. The asset database caches
// what it reads; this reader holds no state between files.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/assets/field_reader.h"
#include "engine/core/scene_object.h"

namespace kv {

class AssetDatabase;
class Component;

/// The text of an asset file parsed; AssetError naming the file when it is not JSON.
nlohmann::json ParseAssetJson(const std::string& text, const std::string& file);
/// AssetError naming the first key of `j` that is not among `allowed`.
void CheckAssetKeys(const nlohmann::json& j, std::initializer_list<std::string_view> allowed, const std::string& file,
                    const std::string& objectPath, const char* what);

/// Builds the object trees of one template or scene file: objects and components first, with their ids,
/// then every field, so that references may point anywhere in the file.
class SceneFileReader : public RefResolver {
public:
    SceneFileReader(AssetDatabase& db, std::string file);

    std::unique_ptr<SceneObject> BuildObject(const nlohmann::json& j, const std::string& parentPath);

    /// Reads every field and override collected while building.
    void Finish();

    std::unordered_map<std::string, Object*>& Ids() { return ids_; }
    /// What the file has expanded to so far.
    const ExpansionCount& Size() const { return size_; }

    Object* ResolveLocal(std::string_view id) override;
    Object* ResolveAsset(std::string_view path) override;
    Object* ResolveTemplate(std::string_view path) override;

private:
    struct PendingFields {
        Component* component;
        const nlohmann::json* fields;
        std::string objectPath;
    };
    struct PendingOverrides {
        SceneObject* root;
        const nlohmann::json* overrides;
        std::string objectPath;
    };

    std::string Text(const nlohmann::json& v, const std::string& path, const char* key);

    void AddId(const nlohmann::json& j, const std::string& path, Object* target);

    void ApplyObjectKeys(SceneObject& obj, const nlohmann::json& j, const std::string& path);

    void AddComponent(SceneObject& obj, const nlohmann::json& cj, const std::string& path);

    void BuildChildren(SceneObject& obj, const nlohmann::json& j, const std::string& path);

    std::unique_ptr<SceneObject> BuildInstance(const nlohmann::json& j, const std::string& parentPath);

    void ApplyOverrides(SceneObject& root, const nlohmann::json& overrides, const std::string& rootPath);

    /// Adds to the file's size; AssetError naming the file and the chain of templates once past the limit.
    void Grow(const ExpansionCount& more, const std::string& path, const std::string& copied = "");

    AssetDatabase& db_;
    ExpansionCount size_;
    std::string file_;
    std::unordered_map<std::string, Object*> ids_;
    std::vector<PendingFields> fields_;
    std::vector<PendingOverrides> overrides_;
};

}  // namespace kv
