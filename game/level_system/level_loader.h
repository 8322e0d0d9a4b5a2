#pragma once
// The loading screen: survives every scene change, starts the level sequence and shows a progress bar
// while a level scene loads. A level that cannot be loaded shows the error panel instead, whose button
// goes on to the next level of the sequence.

#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/scenes/scene_manager.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace QuenlowGames::LevelSystem {

class LevelLoader : public kv::Component {
    KV_COMPONENT(LevelLoader)
public:
    static void Describe(kv::Schema<LevelLoader>& s);

    kv::SceneObject* LoaderCanvas() const { return loaderCanvas.Get(); }
    kv::UiImage* Bar() const { return bar.Get(); }

    /// True from a failed level load until the error panel's button is pressed.
    bool ShowsLoadError() const { return !loadError_.empty(); }
    /// The failure's message (it names the file and the field) and the scene that failed.
    const std::string& LoadError() const { return loadError_; }
    const std::string& FailedScene() const { return failedScene_; }
    int FailedBuildIndex() const { return failedBuildIndex_; }
    /// What the error panel's button does: hides the panel and loads the next level.
    void GoOnAfterLoadError();

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    void OnLoadFailed(const kv::SceneLoadOperation& load);

    kv::Ref<kv::SceneObject> loaderCanvas;
    kv::Ref<kv::UiImage> bar;
    kv::Ref<kv::SceneObject> errorPanel;
    kv::Ref<kv::UiText> errorText;
    kv::Ref<kv::UiButton> errorButton;

    std::string loadError_, failedScene_;
    int failedBuildIndex_ = -1;
};

}  // namespace QuenlowGames::LevelSystem
