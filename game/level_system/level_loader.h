#pragma once
// The loading screen: survives every scene change, starts the level sequence and shows a progress bar
// while a level scene loads.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_image.h"

namespace QuenlowGames::LevelSystem {

class LevelLoader : public kv::Component {
    KV_COMPONENT(LevelLoader)
public:
    static void Describe(kv::Schema<LevelLoader>& s);

    kv::SceneObject* LoaderCanvas() const { return loaderCanvas.Get(); }
    kv::UiImage* Bar() const { return bar.Get(); }

    void OnCreate() override;
    void OnStart() override;

private:
    kv::Ref<kv::SceneObject> loaderCanvas;
    kv::Ref<kv::UiImage> bar;
};

}  // namespace QuenlowGames::LevelSystem
