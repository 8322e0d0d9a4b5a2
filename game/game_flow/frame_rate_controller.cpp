/*
 * Hands targetFrameRate to kv::Time once, so changing the field after creation has no effect by
 * itself.
 */
#include "game/game_flow/frame_rate_controller.h"

#include "engine/core/time.h"

void FrameRateController::OnCreate() { kv::Time::SetTargetFrameRate(targetFrameRate); }
