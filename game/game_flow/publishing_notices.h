#pragma once
// The notices the game sends to the publishing service, each with the level number shown to the player.

#include "engine/services/publishing.h"

namespace GameCore::PublishingNotices {

inline constexpr kv::PublishingNotice LevelStarted{"level_started"};
inline constexpr kv::PublishingNotice LevelCompleted{"level_completed"};
inline constexpr kv::PublishingNotice LevelFailed{"level_failed"};

}  // namespace GameCore::PublishingNotices
