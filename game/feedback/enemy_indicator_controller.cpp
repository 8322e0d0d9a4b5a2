/*
 * Pairs each enemy found at creation with a hidden marker spawned at start, then each frame
 * projects the enemy to the screen and shows its marker only when that point lies outside. The two
 * lists share indices, so entries must be added and removed together. Enemies spawned later get no
 * marker.
 */
#include "game/feedback/enemy_indicator_controller.h"
#include "engine/core/placement.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "game/libraries/utilities/screen_point.h"

using QuenlowGames::Utils::ScreenPoint;

kv::Vec2 EnemyIndicatorController::MarkerPosition(kv::Vec2 p, kv::Vec2 screen, bool& onScreen, float top) {
    onScreen = p.x >= 0 && p.x <= screen.x && p.y >= 0 && p.y <= screen.y;
    if (onScreen) return p;
    // On a screen too small for the margins the low bound wins.
    auto hold = [](float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); };
    // On an 800 by 600 screen with top 120, a point at (900, 700) is held at (750, 480).
    return {hold(p.x, kMargin, screen.x - kMargin), hold(p.y, kMargin, screen.y - std::max(kMargin, top))};
}

void EnemyIndicatorController::OnCreate() {
    for (EnemyHealth* e : kv::Runtime::Current().FindAll<EnemyHealth>()) {
        enemies.emplace_back(e);
    }
    mainCamera = kv::Camera::Main();
}

void EnemyIndicatorController::OnStart() {
    if (!indicatorTemplate) return;
    indicators.reserve(enemies.size());
    for (size_t i = 0; i < enemies.size(); ++i) {
        kv::UiRect& marker = kv::Spawn(*indicatorTemplate, &Place(), true);
        marker.Owner().SetActive(false);
        indicators.emplace_back(&marker);
    }
}

void EnemyIndicatorController::OnUpdate() {
    if (!mainCamera) mainCamera = kv::Camera::Main();
    const kv::Camera* camera = mainCamera.Get();
    const kv::Vec2 screen = kv::Input::ScreenSize();
    const kv::Canvas* canvas = Owner().GetComponentInParent<kv::Canvas>();
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    // The index advances only past living enemies, because an erase moves the next one into the
    // current slot.
    for (size_t i = 0; i < enemies.size();) {
        EnemyHealth* enemy = enemies[i].Get();
        kv::UiRect* marker = i < indicators.size() ? indicators[i].Get() : nullptr;
        // A ship destroyed at the end of its sinking is as gone as a dead one.
        if (!enemy || enemy->isDead()) {
            if (marker) marker->Owner().SetActive(false);
            enemies.erase(enemies.begin() + static_cast<std::ptrdiff_t>(i));
            if (i < indicators.size()) indicators.erase(indicators.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
        if (!marker || !camera) continue;
        const kv::Vec3 s = camera->WorldToScreen(enemy->Place().Position());
        // At width 800, a mirrored x of 200 becomes 600, and y of -1 counts as off screen, so the
        // marker lands on the bottom margin.
        kv::Vec2 p{s.x, s.y};
        // Behind the camera the projection mirrors; push the point past the bottom edge instead.
        if (s.z < 0) p = {screen.x - s.x, -1};
        bool onScreen = false;
        // topMargin is in interface units; the canvas scale turns it into the pixels
        // MarkerPosition works in.
        const kv::Vec2 at = MarkerPosition(p, screen, onScreen, topMargin * scale);
        marker->Owner().SetActive(!onScreen);
        if (!onScreen) ScreenPoint::Place(*marker, at);
    }
}
