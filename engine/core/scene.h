#pragma once
// Scene: the root objects of one loaded scene file (or of a scene built in code), in order.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"

namespace kv {

class Runtime;

class Scene {
public:
    Scene(Runtime& runtime, std::string path, int buildIndex) :
        runtime_(&runtime), path_(std::move(path)), buildIndex_(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Path() const { return path_; }
    /// The scene's place in the build list, or -1 for a scene that is not in it.
    int BuildIndex() const { return buildIndex_; }
    Runtime& GetRuntime() const { return *runtime_; }

    size_t RootCount() const { return roots_.size(); }
    SceneObject& Root(size_t index) const { return *roots_.at(index); }
    SceneObject* FindRoot(std::string_view name) const;

private:
    friend class Runtime;
    friend class Placement;
    friend class SceneObject;

    Runtime* runtime_;
    std::string path_;
    int buildIndex_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace kv
