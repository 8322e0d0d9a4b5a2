#include "engine/assets/asset_database.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets/field_reader.h"
#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"

namespace kv {

using json = nlohmann::json;

namespace {
AssetDatabase* gCurrent = nullptr;

json Parse(const std::string& text, const std::string& file) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        throw AssetError(file, "", "", std::string("not valid JSON: ") + e.what());
    }
}

void CheckKeys(const json& j, std::initializer_list<std::string_view> allowed, const std::string& file,
               const std::string& objectPath, const char* what) {
    for (const auto& [key, value] : j.items()) {
        bool known = false;
        for (auto a : allowed) known = known || key == a;
        if (!known) throw AssetError(file, objectPath, key, std::string("unknown key of ") + what);
    }
}

/// Marks a file as being loaded for as long as it lives, so that a file that needs itself is reported.
class LoadingGuard {
public:
    LoadingGuard(std::vector<std::string>& stack, const std::string& path) : stack_(stack) {
        for (const auto& p : stack_) {
            if (p == path) {
                std::string chain;
                for (const auto& q : stack_) chain += q + " -> ";
                throw AssetError(path, "", "", "needs itself: " + chain + path);
            }
        }
        stack_.push_back(path);
    }
    ~LoadingGuard() { stack_.pop_back(); }
    LoadingGuard(const LoadingGuard&) = delete;
    LoadingGuard& operator=(const LoadingGuard&) = delete;

private:
    std::vector<std::string>& stack_;
};
}  // namespace

/// Builds the object trees of one template or scene file: objects and components first, with their ids,
/// then every field, so that references may point anywhere in the file.
class TreeBuilder : public RefResolver {
public:
    TreeBuilder(AssetDatabase& db, std::string file) : db_(db), file_(std::move(file)) {}

    std::unique_ptr<SceneObject> BuildObject(const json& j, const std::string& parentPath) {
        if (!j.is_object()) throw AssetError(file_, parentPath, "", "an object must be a record {...}");
        if (j.contains("template")) return BuildInstance(j, parentPath);
        std::string name = j.contains("name") ? Text(j["name"], parentPath, "name") : "Object";
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        CheckKeys(j, {"name", "id", "layer", "active", "position", "rotation", "scale", "components", "children"},
                  file_, path, "an object");
        auto obj = SceneObject::CreateDetached(name);
        ApplyObjectKeys(*obj, j, path);
        if (j.contains("components")) {
            const json& comps = j["components"];
            if (!comps.is_array()) throw AssetError(file_, path, "components", "expected a list of components");
            for (const auto& cj : comps) AddComponent(*obj, cj, path);
        }
        BuildChildren(*obj, j, path);
        return obj;
    }

    /// Reads every field and override collected while building.
    void Finish() {
        for (const auto& p : fields_) {
            ReadContext ctx{file_, p.objectPath, this};
            ReadFields(*p.component->Type().schema, p.component, *p.fields, ctx, p.component->Type().name);
        }
        for (const auto& o : overrides_) ApplyOverrides(*o.root, *o.overrides, o.objectPath);
        fields_.clear();
        overrides_.clear();
    }

    std::unordered_map<std::string, Object*>& Ids() { return ids_; }

    Object* ResolveLocal(std::string_view id) override {
        auto it = ids_.find(std::string(id));
        return it == ids_.end() ? nullptr : it->second;
    }
    Object* ResolveAsset(std::string_view path) override { return &db_.LoadAsset(path); }
    Object* ResolveTemplate(std::string_view path) override { return db_.LoadTemplate(path).root.get(); }

private:
    struct PendingFields {
        Component* component;
        const json* fields;
        std::string objectPath;
    };
    struct PendingOverrides {
        SceneObject* root;
        const json* overrides;
        std::string objectPath;
    };

    std::string Text(const json& v, const std::string& path, const char* key) {
        if (!v.is_string()) throw AssetError(file_, path, key, "expected a text in quotes");
        return v.get<std::string>();
    }

    void AddId(const json& j, const std::string& path, Object* target) {
        if (!j.contains("id")) return;
        std::string id = Text(j["id"], path, "id");
        if (id.empty() || id.find('/') != std::string::npos) {
            throw AssetError(file_, path, "id", "an id must be non-empty and hold no '/'");
        }
        if (!ids_.emplace(id, target).second) throw AssetError(file_, path, "id", "id \"" + id + "\" is used twice");
    }

    void ApplyObjectKeys(SceneObject& obj, const json& j, const std::string& path) {
        AddId(j, path, &obj);
        ReadContext ctx{file_, path, this};
        if (j.contains("layer")) obj.SetLayer(ReadLayerNumber(j["layer"], ctx, "layer"));
        if (j.contains("active")) {
            bool active = true;
            ReadValue(TypeDescOf<bool>(), &active, j["active"], ctx, "active");
            obj.SetActive(active);
        }
        if (j.contains("position")) {
            Vec3 p;
            ReadValue(TypeDescOf<Vec3>(), &p, j["position"], ctx, "position");
            obj.Place().SetLocalPosition(p);
        }
        if (j.contains("rotation")) {
            Quat q;
            ReadValue(TypeDescOf<Quat>(), &q, j["rotation"], ctx, "rotation");
            obj.Place().SetLocalRotation(q);
        }
        if (j.contains("scale")) {
            Vec3 s;
            if (j["scale"].is_number()) {
                float u = 1;
                ReadValue(TypeDescOf<float>(), &u, j["scale"], ctx, "scale");
                s = {u, u, u};
            } else {
                ReadValue(TypeDescOf<Vec3>(), &s, j["scale"], ctx, "scale");
            }
            obj.Place().SetLocalScale(s);
        }
    }

    void AddComponent(SceneObject& obj, const json& cj, const std::string& path) {
        if (!cj.is_object() || !cj.contains("type")) {
            throw AssetError(file_, path, "components", "each component needs a \"type\"");
        }
        CheckKeys(cj, {"type", "id", "enabled", "fields"}, file_, path, "a component");
        std::string typeName = Text(cj["type"], path, "type");
        const ComponentType* type = TypeRegistry::FindComponent(typeName);
        if (!type) throw AssetError(file_, path, "type", "unknown component type \"" + typeName + "\"");
        if (!type->create) throw AssetError(file_, path, "type", "component type \"" + typeName + "\" is abstract");
        Component* c = obj.AddComponent(*type);
        AddId(cj, path + " (" + typeName + ")", c);
        if (cj.contains("enabled")) {
            bool enabled = true;
            ReadContext ctx{file_, path, this};
            ReadValue(TypeDescOf<bool>(), &enabled, cj["enabled"], ctx, "enabled");
            c->SetEnabled(enabled);
        }
        if (cj.contains("fields")) fields_.push_back({c, &cj["fields"], path});
    }

    void BuildChildren(SceneObject& obj, const json& j, const std::string& path) {
        if (!j.contains("children")) return;
        const json& children = j["children"];
        if (!children.is_array()) throw AssetError(file_, path, "children", "expected a list of objects");
        for (const auto& cj : children) {
            Runtime::AdoptDetached(obj, BuildObject(cj, path));
        }
    }

    std::unique_ptr<SceneObject> BuildInstance(const json& j, const std::string& parentPath) {
        CheckKeys(j, {"template", "name", "id", "layer", "active", "position", "rotation", "scale", "overrides",
                      "children"},
                  file_, parentPath, "a template instance");
        std::string tpath = Text(j["template"], parentPath, "template");
        const TemplateAsset& tmpl = db_.LoadTemplate(tpath);
        CloneMap map;
        auto obj = Runtime::CloneDetached(*tmpl.root, &map);
        if (j.contains("name")) obj->SetName(Text(j["name"], parentPath, "name"));
        std::string path = parentPath.empty() ? obj->Name() : parentPath + "/" + obj->Name();
        ApplyObjectKeys(*obj, j, path);
        if (j.contains("id")) {
            std::string id = j["id"].get<std::string>();
            for (const auto& [tid, target] : tmpl.ids) {
                const Object* t = target;
                ids_[id + "/" + tid] = map.Find(t);
            }
        }
        if (j.contains("overrides")) overrides_.push_back({obj.get(), &j["overrides"], path});
        BuildChildren(*obj, j, path);
        return obj;
    }

    void ApplyOverrides(SceneObject& root, const json& overrides, const std::string& rootPath) {
        if (!overrides.is_object()) {
            throw AssetError(file_, rootPath, "overrides", "expected {\"child/path\": {\"Type\": {fields}}}");
        }
        for (const auto& [objPath, byType] : overrides.items()) {
            SceneObject* target = &root;
            std::string path = rootPath;
            std::stringstream parts(objPath);
            std::string part;
            while (!objPath.empty() && std::getline(parts, part, '/')) {
                target = target->FindChild(part);
                path += "/" + part;
                if (!target) throw AssetError(file_, path, "overrides", "the template has no object \"" + objPath + "\"");
            }
            if (!byType.is_object()) throw AssetError(file_, path, "overrides", "expected {\"Type\": {fields}}");
            for (const auto& [typeKey, fields] : byType.items()) {
                std::string typeName = typeKey;
                size_t index = 0;
                if (auto hash = typeKey.find('#'); hash != std::string::npos) {
                    typeName = typeKey.substr(0, hash);
                    index = static_cast<size_t>(std::stoul(typeKey.substr(hash + 1)));
                }
                Component* found = nullptr;
                size_t seen = 0;
                for (const auto& c : target->Components()) {
                    if (typeName == c->Type().name && seen++ == index) {
                        found = c.get();
                        break;
                    }
                }
                if (!found) throw AssetError(file_, path, "overrides", "no component \"" + typeKey + "\" to override");
                ReadContext ctx{file_, path, this};
                ReadFields(*found->Type().schema, found, fields, ctx, found->Type().name);
            }
        }
    }

    AssetDatabase& db_;
    std::string file_;
    std::unordered_map<std::string, Object*> ids_;
    std::vector<PendingFields> fields_;
    std::vector<PendingOverrides> overrides_;
};

// --- the database ------------------------------------------------------------------------------------

AssetDatabase::AssetDatabase(std::filesystem::path root) : root_(std::move(root)) {
    if (!gCurrent) gCurrent = this;
}

AssetDatabase::~AssetDatabase() {
    if (gCurrent == this) gCurrent = nullptr;
}

AssetDatabase& AssetDatabase::Current() {
    if (!gCurrent) throw std::logic_error("no asset database exists");
    return *gCurrent;
}
AssetDatabase* AssetDatabase::CurrentOrNull() { return gCurrent; }
void AssetDatabase::MakeCurrent() { gCurrent = this; }

std::string AssetDatabase::Normalize(std::string_view path) {
    std::filesystem::path p(path);
    if (p.is_absolute() || path.empty()) {
        throw AssetError(std::string(path), "", "", "asset paths are relative to the assets folder");
    }
    std::filesystem::path n = p.lexically_normal();
    std::string s = n.generic_string();
    if (s == ".." || s.rfind("../", 0) == 0) {
        throw AssetError(std::string(path), "", "", "asset paths must stay inside the assets folder");
    }
    return s;
}

std::string AssetDatabase::ReadText(std::string_view path) const {
    std::string rel = Normalize(path);
    std::ifstream in(root_ / rel, std::ios::binary);
    if (!in) throw AssetError(rel, "", "", "cannot read the file (looked in " + (root_ / rel).string() + ")");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

DataAsset& AssetDatabase::LoadAsset(std::string_view pathIn) {
    std::lock_guard lock(mutex_);
    std::string path = Normalize(pathIn);
    if (auto it = assets_.find(path); it != assets_.end()) return *it->second;
    LoadingGuard guard(loading_, path);
    json j = Parse(ReadText(path), path);
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        throw AssetError(path, "", "type", "a data asset needs {\"type\": \"...\", \"fields\": {...}}");
    }
    CheckKeys(j, {"type", "fields"}, path, "", "a data asset");
    std::string typeName = j["type"].get<std::string>();
    const AssetType* type = TypeRegistry::FindAsset(typeName);
    if (!type) throw AssetError(path, "", "type", "unknown data asset type \"" + typeName + "\"");
    if (!type->create) throw AssetError(path, "", "type", "data asset type \"" + typeName + "\" is abstract");
    std::unique_ptr<DataAsset> asset(type->create());
    asset->SetPath(path);
    DataAsset& ref = *asset;
    // In the table before its fields are read, so that assets may refer to each other.
    assets_.emplace(path, std::move(asset));
    try {
        if (j.contains("fields")) {
            TreeBuilder resolver(*this, path);
            ReadContext ctx{path, "", &resolver};
            ReadFields(*type->schema, &ref, j["fields"], ctx, typeName);
        }
    } catch (...) {
        assets_.erase(path);
        throw;
    }
    return ref;
}

const TemplateAsset& AssetDatabase::LoadTemplate(std::string_view pathIn) {
    std::lock_guard lock(mutex_);
    std::string path = Normalize(pathIn);
    if (auto it = templates_.find(path); it != templates_.end()) return *it->second;
    LoadingGuard guard(loading_, path);
    json j = Parse(ReadText(path), path);
    if (!j.is_object() || !j.contains("root")) throw AssetError(path, "", "root", "a template needs {\"root\": {...}}");
    CheckKeys(j, {"root"}, path, "", "a template");
    TreeBuilder builder(*this, path);
    auto t = std::make_unique<TemplateAsset>();
    t->path = path;
    t->root = builder.BuildObject(j["root"], "");
    builder.Finish();
    t->ids = std::move(builder.Ids());
    const TemplateAsset& ref = *t;
    templates_.emplace(path, std::move(t));
    return ref;
}

std::vector<std::unique_ptr<SceneObject>> AssetDatabase::BuildScene(std::string_view pathIn) {
    std::lock_guard lock(mutex_);
    std::string path = Normalize(pathIn);
    LoadingGuard guard(loading_, path);
    json j = Parse(ReadText(path), path);
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        throw AssetError(path, "", "objects", "a scene needs {\"objects\": [...]}");
    }
    CheckKeys(j, {"objects"}, path, "", "a scene");
    TreeBuilder builder(*this, path);
    std::vector<std::unique_ptr<SceneObject>> roots;
    for (const auto& oj : j["objects"]) roots.push_back(builder.BuildObject(oj, ""));
    builder.Finish();
    return roots;
}

DataAsset& AssetDatabase::Add(std::string path, std::unique_ptr<DataAsset> asset) {
    std::lock_guard lock(mutex_);
    path = Normalize(path);
    asset->SetPath(path);
    DataAsset& ref = *asset;
    assets_[path] = std::move(asset);
    return ref;
}

}  // namespace kv
