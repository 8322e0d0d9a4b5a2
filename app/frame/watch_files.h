#pragma once
// --watch: twice a second, between frames, the files the level was made from are looked at, and the level
// is loaded again when one changed (game/tools/live_reload.h).

#include <chrono>

#include "game/tools/live_reload.h"

namespace Frames {

class WatchFiles {
public:
    explicit WatchFiles(GameCore::GameSession& session) : reload_(session) {}
    void BeforeFrame() {
        const auto now = std::chrono::steady_clock::now();
        if (now < next_) return;
        next_ = now + std::chrono::milliseconds(500);
        reload_.Check();
    }

private:
    GameCore::Tools::LiveReload reload_;
    std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
};

}  // namespace Frames
