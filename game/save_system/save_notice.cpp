#include "game/save_system/save_notice.h"

#include "engine/core/json_limits.h"
#include "engine/core/scene_object.h"
#include "game/save_system/save_manager.h"

namespace QuenlowGames::SaveSystem {

void SaveNotice::Describe(kv::Schema<SaveNotice>& s) {
    s.Field("panel", &SaveNotice::panel);
    s.Field("text", &SaveNotice::text);
}

void SaveNotice::OnStart() {
    const std::string reason = SaveManager::NotSavingReason();
    // Two short lines on a phone; the whole reason is in the log.
    if (text && !reason.empty()) text->SetText("Progress is not being saved\n" + kv::ShownText(reason, 90));
    if (panel) panel->SetActive(!reason.empty());
}

}  // namespace QuenlowGames::SaveSystem
