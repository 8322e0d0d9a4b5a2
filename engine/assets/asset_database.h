#pragma once
// The authored files of the game: data assets and templates loaded once and shared, scenes built fresh
// at each load. Paths are relative to the assets folder and use '/'.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/asset_error.h"
#include "engine/core/file_reader.h"
#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"

namespace kv {

/// A loaded template: its detached object tree and the local ids of its objects and components.
/// What one file expands to once its templates are applied: each copy of a template counts whole.
struct ExpansionCount {
    long long objects = 0, components = 0, listEntries = 0;
};

/// The most a scene or a template may expand to; beyond it the file is refused (a few small files that
/// each place the next twice would otherwise describe billions of objects).
inline constexpr ExpansionCount kMaxExpansion{10000, 50000, 200000};

struct TemplateAsset {
    std::string path;
    std::unique_ptr<SceneObject> root;
    std::unordered_map<std::string, Object*> ids;
    ExpansionCount size;
};

class AssetDatabase {
public:
    explicit AssetDatabase(std::filesystem::path root);
    ~AssetDatabase();
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;

    /// The database in use; the first one made is current until another is made current.
    static AssetDatabase& Current();
    static AssetDatabase* CurrentOrNull();
    void MakeCurrent();

    const std::filesystem::path& Root() const { return root_; }

    /// The shared instance of a data asset file; loaded on first use. Throws AssetError.
    DataAsset& LoadAsset(std::string_view path);
    template <class T>
    T& Load(std::string_view path) {
        DataAsset& a = LoadAsset(path);
        if (auto* t = dynamic_cast<T*>(&a)) return *t;
        throw AssetError(std::string(path), "", "", std::string("is a ") + a.Type().name + ", not a " +
                                                        T::StaticType().name);
    }
    /// The shared template of a file; loaded on first use. Throws AssetError.
    const TemplateAsset& LoadTemplate(std::string_view path);
    /// Builds the root objects of a scene file, detached and not created. Throws AssetError.
    std::vector<std::unique_ptr<SceneObject>> BuildScene(std::string_view path);

    /// Registers an asset made in code under a path, as if it had been loaded from there.
    DataAsset& Add(std::string path, std::unique_ptr<DataAsset> asset);

    /// The whole text of a file under the root, within the size limit of its kind. Throws AssetError
    /// naming the file when it cannot be read, is not a regular file or is too large.
    std::string ReadText(std::string_view path, FileKind kind = FileKind::Data) const;
    /// Every file read since the database was made or last forgot what it had loaded (relative paths, in
    /// order), those that could not be read too: what a live reload watches.
    std::vector<std::string> FilesRead() const;
    /// Forgets the loaded assets and templates, so that the next loads read their files again. The old
    /// ones stay alive until the database goes: objects in play may still refer to them.
    void ForgetLoaded();

    /// The files being loaded, outermost first, as "a -> b -> c".
    std::string LoadingChain() const;
    /// A path made relative, with '/' separators; throws for absolute paths and for ".." that leaves the root.
    static std::string Normalize(std::string_view path);

private:
    std::vector<std::unique_ptr<SceneObject>> BuildSceneOf(const std::string& path);
    friend class SceneFileReader;

    std::filesystem::path root_;
    std::recursive_mutex mutex_;  // the scene loader thread loads assets too
    std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> assets_;
    std::map<std::string, std::unique_ptr<TemplateAsset>, std::less<>> templates_;
    std::vector<std::string> loading_;  // files being loaded, to report cycles
    mutable std::mutex readMutex_;
    mutable std::set<std::string> read_;
    std::vector<std::unique_ptr<DataAsset>> retiredAssets_;
    std::vector<std::unique_ptr<TemplateAsset>> retiredTemplates_;
};

}  // namespace kv
