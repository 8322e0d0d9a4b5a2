#pragma once
// GameEventShotArg: the event asset of cannon-ball hits; each listener gets its own copy of the hit.

#include "game/libraries/events/game_event_generic.h"
#include "game/libraries/events/on_shot_event_arg.h"

class GameEventShotArg : public DataAssetEvents::GameEventGeneric<OnShotEventArg> {
    KV_DATA_ASSET(GameEventShotArg)
public:
    static constexpr const char* MenuPath = "Events/GameEventShotArg";
    static constexpr const char* DefaultAssetName = "GameEventShotArg";
};
