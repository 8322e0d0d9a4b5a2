/*
 * Turns parsed JSON into detached scene objects in two phases. BuildObject walks the tree
 * recursively, creating objects and components, cloning templates, registering ids and counting
 * growth, while field and override records are only queued. Finish then reads the queues, with
 * this reader resolving the references. The caller must keep the JSON and the built trees alive
 * until Finish returns, because the queues hold raw pointers into them.
 */
#include "engine/assets/scene_file_reader.h"

#include <sstream>

#include "engine/assets/asset_database.h"
#include "engine/assets/asset_error.h"
#include "engine/core/component.h"
#include "engine/core/json_limits.h"
#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"

namespace kv {

using json = nlohmann::json;

json ParseAssetJson(const std::string& text, const std::string& file) {
    // Refused before parsing: the object builders and the messages recurse per level.
    if (auto deep = JsonDepthProblem(text)) throw AssetError(file, "", "", "not accepted: " + *deep);
    try {
        return ParseJsonOnceEachKey<json>(text);
    } catch (const DuplicateKeyError& e) {
        throw AssetError(file, "", "", std::string("not accepted: ") + e.what());
    } catch (const json::exception& e) {
        // Also numbers beyond a double's range (1e309), which the library reports apart from syntax errors:
        // refused here, before they could become infinity.
        throw AssetError(file, "", "", std::string("not valid JSON: ") + e.what());
    }
}

void CheckAssetKeys(const json& j, std::initializer_list<std::string_view> allowed, const std::string& file,
                    const std::string& objectPath, const char* what) {
    for (const auto& [key, value] : j.items()) {
        bool known = false;
        for (auto a : allowed) known = known || key == a;
        if (!known) throw AssetError(file, objectPath, key, std::string("unknown key of ") + what);
    }
}

namespace {
// The entries of every list inside a value: what copying it costs beyond its component.
long long ListEntries(const json& v) {
    // Sums the lengths of nested lists too: {"a": [1, [2, 3]]} gives 2 for the outer list and 2
    // for the inner, so 4. Object members add nothing themselves but are searched for lists, and a
    // plain value gives 0.
    long long n = 0;
    if (v.is_array()) n += static_cast<long long>(v.size());
    if (v.is_array() || v.is_object()) {
        for (const auto& e : v) n += ListEntries(e);
    }
    return n;
}
}  // namespace

SceneFileReader::SceneFileReader(AssetDatabase& db, std::string file) : db_(db), file_(std::move(file)) {}

// Totals run over the whole file, and exactly the limit is still allowed. Callers count before
// they create, so an oversized file stops early. `copied` names the template about to be cloned
// and ends the chain in the message.
void SceneFileReader::Grow(const ExpansionCount& more, const std::string& path, const std::string& copied) {
    size_.objects += more.objects;
    size_.components += more.components;
    size_.listEntries += more.listEntries;
    const auto over = [&](long long have, long long limit, const char* what) {
        if (have <= limit) return;
        throw AssetError(file_, path, "",
                         "expands to more than " + std::to_string(limit) + " " + what + " once its templates are applied (" +
                             db_.LoadingChain() + (copied.empty() ? "" : " -> " + copied) + ")");
    };
    over(size_.objects, kMaxExpansion.objects, "objects");
    over(size_.components, kMaxExpansion.components, "components");
    over(size_.listEntries, kMaxExpansion.listEntries, "list entries");
}

std::unique_ptr<SceneObject> SceneFileReader::BuildObject(const json& j, const std::string& parentPath) {
    if (!j.is_object()) throw AssetError(file_, parentPath, "", "an object must be a record {...}");
    if (j.contains("template")) return BuildInstance(j, parentPath);
    std::string name = j.contains("name") ? Text(j["name"], parentPath, "name") : "Object";
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    CheckAssetKeys(j, {"name", "id", "layer", "active", "position", "rotation", "scale", "components", "children"},
              file_, path, "an object");
    Grow({1, 0, 0}, path);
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

void SceneFileReader::Finish() {
    // Fields go first and overrides second, so an override aimed at an object under the instance's
    // "children" wins over the fields written there. All ids must be registered by now: a
    // reference to an object built later would not be found.
    for (const auto& p : fields_) {
        ReadContext ctx{file_, p.objectPath, this};
        ReadFields(*p.component->Type().schema, p.component, *p.fields, ctx, p.component->Type().name);
    }
    for (const auto& o : overrides_) ApplyOverrides(*o.root, *o.overrides, o.objectPath);
    fields_.clear();
    overrides_.clear();
}

Object* SceneFileReader::ResolveLocal(std::string_view id) {
    auto it = ids_.find(std::string(id));
    return it == ids_.end() ? nullptr : it->second;
}

Object* SceneFileReader::ResolveAsset(std::string_view path) { return &db_.LoadAsset(path); }

Object* SceneFileReader::ResolveTemplate(std::string_view path) { return db_.LoadTemplate(path).root.get(); }

std::string SceneFileReader::Text(const json& v, const std::string& path, const char* key) {
    if (!v.is_string()) throw AssetError(file_, path, key, "expected a text in quotes");
    return v.get<std::string>();
}

// The id is optional. A '/' is refused because BuildInstance joins an instance's id and a
// template's inner id with it, so a plain id can never equal a joined one.
void SceneFileReader::AddId(const json& j, const std::string& path, Object* target) {
    if (!j.contains("id")) return;
    std::string id = Text(j["id"], path, "id");
    if (id.empty() || id.find('/') != std::string::npos) {
        throw AssetError(file_, path, "id", "an id must be non-empty and hold no '/'");
    }
    if (!ids_.emplace(id, target).second) throw AssetError(file_, path, "id", "id \"" + id + "\" is used twice");
}

// Shared by plain objects and instances. A missing key sets nothing, so a clone keeps the value it
// has from its template and a plain object keeps its default.
void SceneFileReader::ApplyObjectKeys(SceneObject& obj, const json& j, const std::string& path) {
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

void SceneFileReader::AddComponent(SceneObject& obj, const json& cj, const std::string& path) {
    if (!cj.is_object() || !cj.contains("type")) {
        throw AssetError(file_, path, "components", "each component needs a \"type\"");
    }
    CheckAssetKeys(cj, {"type", "id", "enabled", "fields"}, file_, path, "a component");
    std::string typeName = Text(cj["type"], path, "type");
    // List entries are counted here, although the fields are read only in Finish, so an oversized
    // file stops before the component exists.
    Grow({0, 1, cj.contains("fields") ? ListEntries(cj["fields"]) : 0}, path);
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
    // Without fields the component is still checked: its defaults may be what a load must refuse.
    static const json kNoFields = json::object();
    // The queue keeps addresses, so the empty record used for missing fields has to be static: a
    // local would be gone when Finish reads it.
    fields_.push_back({c, cj.contains("fields") ? &cj["fields"] : &kNoFields, path});
}

void SceneFileReader::BuildChildren(SceneObject& obj, const json& j, const std::string& path) {
    if (!j.contains("children")) return;
    const json& children = j["children"];
    if (!children.is_array()) throw AssetError(file_, path, "children", "expected a list of objects");
    for (const auto& cj : children) {
        Runtime::AdoptDetached(obj, BuildObject(cj, path));
    }
}

// Clones the loaded template, then lays the instance's own keys over the clone. Cloned components
// are not queued in fields_: their values come with the copy, and overrides change them in Finish.
std::unique_ptr<SceneObject> SceneFileReader::BuildInstance(const json& j, const std::string& parentPath) {
    CheckAssetKeys(j, {"template", "name", "id", "layer", "active", "position", "rotation", "scale", "overrides",
                  "children"},
              file_, parentPath, "a template instance");
    std::string tpath = Text(j["template"], parentPath, "template");
    if (auto problem = PathControlProblem(tpath)) throw AssetError(file_, parentPath, "template", *problem);
    const TemplateAsset& tmpl = db_.LoadTemplate(tpath);
    // Counted before the copy is made, so that a file past the limit costs nothing.
    const std::string where = parentPath.empty() ? tmpl.root->Name() : parentPath + "/" + tmpl.root->Name();
    // The instance's own name is not read yet, so errors here use the template root's name. Every
    // instance adds the full size again: a template of 10 objects placed 3 times counts 30.
    Grow(tmpl.size, where, tmpl.path);
    if (j.contains("overrides")) Grow({0, 0, ListEntries(j["overrides"])}, where);
    CloneMap map;
    auto obj = Runtime::CloneDetached(*tmpl.root, &map);
    if (j.contains("name")) obj->SetName(Text(j["name"], parentPath, "name"));
    std::string path = parentPath.empty() ? obj->Name() : parentPath + "/" + obj->Name();
    // Must run before the id is used below: AddId has then checked that it is text, holds no '/'
    // and is unique, so the joined keys need no checks of their own.
    ApplyObjectKeys(*obj, j, path);
    if (j.contains("id")) {
        std::string id = j["id"].get<std::string>();
        // Inner ids become reachable under the instance's id and point at the clones: instance
        // "door" with inner id "hinge" gives "door/hinge". Without an id on the instance they are
        // not registered, since two copies of a template would claim the same keys.
        for (const auto& [tid, target] : tmpl.ids) {
            const Object* t = target;
            ids_[id + "/" + tid] = map.Find(t);
        }
    }
    if (j.contains("overrides")) overrides_.push_back({obj.get(), &j["overrides"], path});
    BuildChildren(*obj, j, path);
    return obj;
}

void SceneFileReader::ApplyOverrides(SceneObject& root, const json& overrides, const std::string& rootPath) {
    if (!overrides.is_object()) {
        throw AssetError(file_, rootPath, "overrides", "expected {\"child/path\": {\"Type\": {fields}}}");
    }
    for (const auto& [objPath, byType] : overrides.items()) {
        SceneObject* target = &root;
        std::string path = rootPath;
        std::stringstream parts(objPath);
        std::string part;
        // "arm/hand" steps to the child "arm" and from there to "hand"; an empty key means the
        // instance's root. `path` grows before the null check so that the message names the step
        // that failed.
        while (!objPath.empty() && std::getline(parts, part, '/')) {
            target = target->FindChild(part);
            path += "/" + part;
            if (!target) throw AssetError(file_, path, "overrides", "the template has no object \"" + objPath + "\"");
        }
        if (!byType.is_object()) throw AssetError(file_, path, "overrides", "expected {\"Type\": {fields}}");
        for (const auto& [typeKey, fields] : byType.items()) {
            std::string typeName = typeKey;
            size_t index = 0;
            // "Type#1" means the second component of that type; without '#' the index stays 0 and
            // the first is taken.
            if (auto hash = typeKey.find('#'); hash != std::string::npos) {
                typeName = typeKey.substr(0, hash);
                const std::string number = typeKey.substr(hash + 1);
                // Digits only and at most four keep the value at 9999 or below, so stoi can
                // neither throw nor overflow.
                if (number.empty() || number.size() > 4 || number.find_first_not_of("0123456789") != std::string::npos) {
                    throw AssetError(file_, path, "overrides",
                                     "\"" + CutShort(typeKey) + "\": expected \"Type#n\", n the number of the component of that type (0 for the first)");
                }
                index = static_cast<size_t>(std::stoi(number));
            }
            Component* found = nullptr;
            size_t seen = 0;
            for (const auto& c : target->Components()) {
                // `seen` advances only on a name match, since && stops early. With components A,
                // B, B and "B#1", the first B compares 0 and raises `seen` to 1, and the second
                // compares 1 and is taken.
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

}  // namespace kv
