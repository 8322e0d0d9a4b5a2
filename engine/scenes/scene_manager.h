#pragma once
// Scene loading by build index: the files are read and the objects built on a loader thread; the new
// scene is activated on the main thread at the end of a frame.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/events/event.h"
#include "engine/core/runtime.h"
#include "engine/scenes/build_list.h"

namespace kv {

class AssetDatabase;

/// One asynchronous load. Progress rises to 0.9 while the scene is built and holds there until
/// activation is allowed; it reads 1 once the scene is active.
class SceneLoadOperation {
public:
    float Progress() const { return progress_.load(); }
    bool IsDone() const { return done_; }
    bool AllowActivation() const { return allowActivation_; }
    void SetAllowActivation(bool allow) { allowActivation_ = allow; }
    int BuildIndex() const { return buildIndex_; }
    const std::string& Path() const { return path_; }
    /// Set when the scene could not be built; the message names the file and the field.
    const std::string& Error() const { return error_; }

private:
    friend class SceneManager;
    int buildIndex_ = -1;
    std::string path_;
    bool single_ = true;
    bool allowActivation_ = true;
    bool done_ = false;
    std::atomic<float> progress_{0.0f};
    std::atomic<bool> built_{false};  // roots_ and error_ are complete (release/acquire)
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::string error_;
};
using SceneLoadHandle = std::shared_ptr<SceneLoadOperation>;

/// Work on a scene's built objects, run on the loader thread before activation (navigation baking).
struct SceneBuild {
    const std::string& path;
    int buildIndex;
    std::vector<std::unique_ptr<SceneObject>>& roots;
    const std::filesystem::path& assetsRoot;  // `path` is relative to it
};

class SceneManager : public Subsystem {
public:
    explicit SceneManager(Runtime& runtime);
    ~SceneManager() override;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    /// The files to load from and the scenes in order. Must be called before the first load.
    void Configure(AssetDatabase& db, BuildList buildList);
    const BuildList& GetBuildList() const { return buildList_; }

    /// Starts loading; returns at once. `single`: the new scene replaces every loaded scene (only the
    /// survivors of loads stay); otherwise it is added. Throws std::out_of_range for a bad index.
    SceneLoadHandle LoadSceneAsync(int buildIndex, bool single = true);
    /// Builds and activates a scene at once, on this thread (start-up, tools). Throws AssetError.
    void LoadSceneNow(int buildIndex, bool single = true);
    /// Off: scenes are built on the main thread at the end of the frame (deterministic runs).
    void SetThreaded(bool threaded) { threaded_ = threaded; }
    void AddBuildStep(std::function<void(SceneBuild&)> step);

    /// Loads started and not yet active or failed.
    size_t PendingCount() const { return pending_.size(); }
    /// Scenes activated so far (LoadSceneNow's included): a change says a scene was (re)loaded, even the same.
    uint64_t Activations() const { return activations_; }

    /// Raised at the end of the frame in which a load failed, once it has left the pending list; the old
    /// scenes are still loaded.
    Event<const SceneLoadOperation&> OnLoadFailed;

    void EndOfFrame() override;

private:
    void Build(SceneLoadOperation& op);
    void Activate(SceneLoadOperation& op);
    void LoaderMain();

    Runtime& runtime_;
    AssetDatabase* db_ = nullptr;
    BuildList buildList_;
    bool threaded_ = true;
    uint64_t activations_ = 0;
    std::vector<std::function<void(SceneBuild&)>> buildSteps_;
    std::deque<SceneLoadHandle> pending_;  // main thread: in request order

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<SceneLoadHandle> jobs_;  // loader thread's queue
    bool stopping_ = false;
    std::thread loader_;
};

}  // namespace kv
