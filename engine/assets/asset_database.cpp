/*
 * Loads data assets, templates and scenes from JSON files under one root folder. A path is
 * normalised first, and the result is the key under which assets and templates are cached; scenes
 * are built anew on each call. A load holds mutex_ from the lookup to the end of the build, and
 * the file read inside it takes readMutex_ second, so code that needs both locks must keep that
 * order. References returned by the loaders stay valid across ForgetLoaded, which sets the old
 * objects aside instead of destroying them.
 */
#include "engine/assets/asset_database.h"


#include <nlohmann/json.hpp>

#include "engine/assets/field_reader.h"
#include "engine/assets/scene_file_reader.h"
#include "engine/core/file_reader.h"
#include "engine/core/json_limits.h"
#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"

namespace kv {

using json = nlohmann::json;

namespace {
// The first database constructed takes this place, and later ones leave it alone unless
// MakeCurrent is called. Destroying the current one leaves null, even if another database still
// exists.
AssetDatabase* gCurrent = nullptr;

/// Marks a file as being loaded for as long as it lives, so that a file that needs itself is reported.
class LoadingGuard {
public:
    // Throws before pushing, and a constructor that throws gets no destructor call, so the stack
    // stays balanced. With a and b in progress, asking for a again reports "needs itself: a -> b
    // -> a".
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
    // Removes the last entry without looking at it, which is right because guards nest like the
    // loads they mark. A copy would pop a second time, hence the deleted copy operations.
    ~LoadingGuard() { stack_.pop_back(); }
    LoadingGuard(const LoadingGuard&) = delete;
    LoadingGuard& operator=(const LoadingGuard&) = delete;

private:
    std::vector<std::string>& stack_;
};
}  // namespace

// --- the database ------------------------------------------------------------------------------------

AssetDatabase::AssetDatabase(std::filesystem::path root) : root_(std::move(root)) {
    if (!gCurrent) gCurrent = this;
}

AssetDatabase::~AssetDatabase() {
    if (gCurrent == this) gCurrent = nullptr;
}

AssetDatabase& AssetDatabase::Current() {
    KV_ASSERT(gCurrent, "no asset database exists (make an AssetDatabase before loading)");
    return *gCurrent;
}
AssetDatabase* AssetDatabase::CurrentOrNull() { return gCurrent; }
void AssetDatabase::MakeCurrent() { gCurrent = this; }

// Works on the text alone, so the file need not exist. "a/./b/../c.json" becomes "a/c.json", while
// "a/../../c.json" becomes "../c.json" and is refused. A name that merely starts with two dots,
// such as "..c.json", passes.
std::string AssetDatabase::Normalize(std::string_view path) {
    std::filesystem::path p(path);
    if (auto problem = PathControlProblem(path)) throw AssetError(std::string(path), "", "", *problem);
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

std::string AssetDatabase::ReadText(std::string_view path, FileKind kind) const {
    std::string rel = Normalize(path);
    const std::filesystem::path full = root_ / rel;
    {
        std::lock_guard lock(readMutex_);
        // Recorded before the read, so FilesRead also lists files that turned out to be missing or
        // unreadable.
        read_.insert(rel);
    }
    // Read failures are rethrown as AssetError, which names the asset by its relative path and
    // adds the full path that was tried.
    try {
        return ReadWholeFile(full, kind);
    } catch (const FileReadError& e) {
        const std::string where = " (" + full.string() + ")";
        switch (e.Cause()) {
            case FileReadError::Why::Folder:
                throw AssetError(rel, "", "", std::string("is a folder, not a ") + FileKindName(kind) + where);
            case FileReadError::Why::NotRegular:
                throw AssetError(rel, "", "", std::string("is not a regular file, not a ") + FileKindName(kind) + where);
            case FileReadError::Why::Missing:
                throw AssetError(rel, "", "", "cannot read the file (looked in " + full.string() + ")");
            default:
                throw AssetError(rel, "", "", "cannot read the file: " + e.Reason() + where);
        }
    }
}

std::vector<std::string> AssetDatabase::FilesRead() const {
    // Takes only readMutex_, so the caller need not wait for a load that holds mutex_ for its
    // whole duration.
    std::lock_guard lock(readMutex_);
    return {read_.begin(), read_.end()};
}

// Empties the tables so that the next request reads the file again. The old objects move to the
// retired lists, because references to them may still be held elsewhere.
void AssetDatabase::ForgetLoaded() {
    std::lock_guard lock(mutex_);
    for (auto& [path, asset] : assets_) retiredAssets_.push_back(std::move(asset));
    for (auto& [path, t] : templates_) retiredTemplates_.push_back(std::move(t));
    assets_.clear();
    templates_.clear();
    std::lock_guard readLock(readMutex_);
    read_.clear();
}

DataAsset& AssetDatabase::LoadAsset(std::string_view pathIn) {
    std::lock_guard lock(mutex_);
    std::string path = Normalize(pathIn);
    // A hit returns before the guard is made. That is what lets an asset refer back to one still
    // being loaded: it gets the entry from the table instead of a "needs itself" error, though the
    // fields of that entry may not be filled yet.
    if (auto it = assets_.find(path); it != assets_.end()) return *it->second;
    LoadingGuard guard(loading_, path);
    json j = ParseAssetJson(ReadText(path), path);
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        throw AssetError(path, "", "type", "a data asset needs {\"type\": \"...\", \"fields\": {...}}");
    }
    CheckAssetKeys(j, {"type", "fields"}, path, "", "a data asset");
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
            SceneFileReader resolver(*this, path);
            ReadContext ctx{path, "", &resolver};
            ReadFields(*type->schema, &ref, j["fields"], ctx, typeName);
        }
    } catch (...) {
        // Drops the half-filled entry, so a later request tries the file again instead of finding
        // it in the table.
        assets_.erase(path);
        throw;
    }
    return ref;
}

// Unlike a data asset, a template enters the table only once it is complete. A template that needs
// itself therefore misses the lookup and is stopped by the guard, and a failed build leaves no
// entry behind.
const TemplateAsset& AssetDatabase::LoadTemplate(std::string_view pathIn) {
    std::lock_guard lock(mutex_);
    std::string path = Normalize(pathIn);
    if (auto it = templates_.find(path); it != templates_.end()) return *it->second;
    LoadingGuard guard(loading_, path);
    json j = ParseAssetJson(ReadText(path), path);
    if (!j.is_object() || !j.contains("root")) throw AssetError(path, "", "root", "a template needs {\"root\": {...}}");
    CheckAssetKeys(j, {"root"}, path, "", "a template");
    SceneFileReader builder(*this, path);
    auto t = std::make_unique<TemplateAsset>();
    t->path = path;
    t->root = builder.BuildObject(j["root"], "");
    builder.Finish();
    t->ids = std::move(builder.Ids());
    t->size = builder.Size();
    // Taken before the pointer is moved into the table; the template itself does not move, so the
    // reference stays good.
    const TemplateAsset& ref = *t;
    templates_.emplace(path, std::move(t));
    return ref;
}

std::vector<std::unique_ptr<SceneObject>> AssetDatabase::BuildScene(std::string_view pathIn) {
    // Normalised outside the try block, so the out-of-memory message can use the cleaned path.
    const std::string path = Normalize(pathIn);
    // Files are bounded in size and expansion; should memory still run out, the message names the file.
    try {
        return BuildSceneOf(path);
    } catch (const std::bad_alloc&) {
        throw AssetError(path, "", "", "out of memory while building it");
    }
}

std::vector<std::unique_ptr<SceneObject>> AssetDatabase::BuildSceneOf(const std::string& path) {
    std::lock_guard lock(mutex_);
    LoadingGuard guard(loading_, path);
    json j = ParseAssetJson(ReadText(path), path);
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        throw AssetError(path, "", "objects", "a scene needs {\"objects\": [...]}");
    }
    CheckAssetKeys(j, {"objects"}, path, "", "a scene");
    SceneFileReader builder(*this, path);
    std::vector<std::unique_ptr<SceneObject>> roots;
    // One builder serves all the roots, and Finish runs once after the last. If an object fails,
    // the roots built so far are freed with the vector.
    for (const auto& oj : j["objects"]) roots.push_back(builder.BuildObject(oj, ""));
    builder.Finish();
    return roots;
}

std::string AssetDatabase::LoadingChain() const {
    // A long chain keeps its two ends: where it started and where it went too far.
    std::string chain;
    // Up to five entries are shown in full. With seven, indices 2 to 4 are skipped and the result
    // reads "f0 -> f1 -> ... -> f5 -> f6".
    for (size_t i = 0; i < loading_.size(); ++i) {
        if (loading_.size() > 5 && i >= 2 && i + 2 < loading_.size()) {
            if (i == 2) chain += " -> ...";
            continue;
        }
        chain += (chain.empty() ? "" : " -> ") + loading_[i];
    }
    return chain;
}

// Registers an asset made in code under a path; LoadAsset then returns it without reading a file.
// `asset` must not be null.
DataAsset& AssetDatabase::Add(std::string path, std::unique_ptr<DataAsset> asset) {
    std::lock_guard lock(mutex_);
    path = Normalize(path);
    asset->SetPath(path);
    DataAsset& ref = *asset;
    assets_[path] = std::move(asset);
    return ref;
}

}  // namespace kv
