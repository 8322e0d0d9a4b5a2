/*
 * Loads scenes in two phases: Build reads the scene and runs the build steps, on the loader thread
 * or the main one, and Activate hands the finished objects to the runtime on the main thread.
 * Requests wait in pending_, and threaded ones also in jobs_, which mutex_ guards. EndOfFrame
 * looks only at the front of pending_, so a load held back from activation also holds back those
 * behind it.
 */
#include "engine/scenes/scene_manager.h"

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"

namespace kv {

SceneManager::SceneManager(Runtime& runtime) : runtime_(runtime) {}

SceneManager::~SceneManager() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the loader cannot miss it between testing its condition and
        // falling asleep. A build already running is finished before the join returns; queued jobs
        // are dropped.
        stopping_ = true;
    }
    wake_.notify_all();
    if (loader_.joinable()) loader_.join();
}

void SceneManager::Configure(AssetDatabase& db, BuildList buildList) {
    db_ = &db;
    buildList_ = std::move(buildList);
}

void SceneManager::AddBuildStep(std::function<void(SceneBuild&)> step) { buildSteps_.push_back(std::move(step)); }

SceneLoadHandle SceneManager::LoadSceneAsync(int buildIndex, bool single) {
    KV_ASSERT(db_, "SceneManager used before Configure");
    auto op = std::make_shared<SceneLoadOperation>();
    op->buildIndex_ = buildIndex;
    // PathOf throws for a bad index, before anything has been queued.
    op->path_ = buildList_.PathOf(buildIndex);
    op->single_ = single;
    pending_.push_back(op);
    if (threaded_) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(op);
            if (!loader_.joinable()) loader_ = std::thread([this] { LoaderMain(); });
        }
        wake_.notify_one();
    }
    return op;
}

void SceneManager::LoadSceneNow(int buildIndex, bool single) {
    KV_ASSERT(db_, "SceneManager used before Configure");
    SceneLoadOperation op;
    op.buildIndex_ = buildIndex;
    op.path_ = buildList_.PathOf(buildIndex);
    op.single_ = single;
    Build(op);
    if (!op.error_.empty()) throw AssetError(op.path_, "", "", op.error_);
    Activate(op);
}

void SceneManager::LoaderMain() {
    for (;;) {
        SceneLoadHandle job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = jobs_.front();
            jobs_.pop_front();
        }
        // Built outside the lock, so that LoadSceneAsync never waits for a whole build.
        Build(*job);
    }
}

void SceneManager::Build(SceneLoadOperation& op) {
    op.progress_ = 0.1f;
    try {
        op.roots_ = db_->BuildScene(op.path_);
        op.progress_ = 0.7f;
        SceneBuild build{op.path_, op.buildIndex_, op.roots_, db_->Root()};
        for (auto& step : buildSteps_) step(build);
    } catch (const std::exception& e) {
        // A half-built scene is dropped; built_ is still set below, so that EndOfFrame gets to see
        // the failure.
        op.roots_.clear();
        op.error_ = e.what();
    }
    op.progress_ = 0.9f;
    op.built_.store(true, std::memory_order_release);
}

void SceneManager::Activate(SceneLoadOperation& op) {
    if (op.single_) {
        // The old scenes go first, so that their OnDisable calls (the save) run before the new scene exists.
        while (!runtime_.Scenes().empty()) runtime_.UnloadScene(*runtime_.Scenes().front());
    }
    Scene& scene = runtime_.CreateScene(op.path_, op.buildIndex_);
    runtime_.SetActiveScene(scene);
    runtime_.AttachRoots(scene, std::move(op.roots_));
    op.roots_.clear();
    op.progress_ = 1.0f;
    op.done_ = true;
    ++activations_;
}

void SceneManager::EndOfFrame() {
    if (pending_.empty()) return;
    // A copy of the handle keeps the operation alive after pop_front, even if the caller kept
    // none.
    SceneLoadHandle op = pending_.front();
    if (!threaded_ && !op->built_.load(std::memory_order_acquire)) Build(*op);
    if (!op->built_.load(std::memory_order_acquire)) return;
    if (!op->error_.empty()) {
        Log::Error("cannot load scene " + op->path_ + ": " + op->error_);
        op->done_ = true;
        pending_.pop_front();
        OnLoadFailed.Raise(*op);
        return;
    }
    if (!op->allowActivation_) return;
    pending_.pop_front();
    Activate(*op);  // one activation per frame; later loads wait for the next frames
}

}  // namespace kv
