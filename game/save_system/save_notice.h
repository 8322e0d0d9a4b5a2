#pragma once
// A line across the top of the screen, shown at a scene's start while the progress is not being kept (the
// save file could not be read, or the last write failed), so that the player knows before playing on.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_text.h"

namespace QuenlowGames::SaveSystem {

class SaveNotice : public kv::Component {
    KV_COMPONENT(SaveNotice)
public:
    static void Describe(kv::Schema<SaveNotice>& s);

    /// Shown with the reason while saving does not work; hidden otherwise.
    kv::Ref<kv::SceneObject> panel;
    kv::Ref<kv::UiText> text;

    void OnStart() override;
};

}  // namespace QuenlowGames::SaveSystem
