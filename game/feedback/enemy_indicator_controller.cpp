#include "game/feedback/enemy_indicator_controller.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/placement.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "game/game_flow/timed_hide.h"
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

void EnemyIndicatorController::Merge(std::vector<Placed>& markers, float apart) {
    // Few markers: merging pairs until none are close is quick, and each merge removes one.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < markers.size() && !merged; ++i) {
            for (size_t j = i + 1; j < markers.size(); ++j) {
                if (kv::Vec2::Distance(markers[i].at, markers[j].at) >= apart) continue;
                Placed& a = markers[i];
                const Placed& b = markers[j];
                const float n = static_cast<float>(a.count + b.count);
                a.at = (a.at * static_cast<float>(a.count) + b.at * static_cast<float>(b.count)) * (1.0f / n);
                a.count += b.count;
                a.leader = std::min(a.leader, b.leader);
                markers.erase(markers.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
                break;
            }
        }
    }
}

kv::Vec2 EnemyIndicatorController::SlidePast(kv::Vec2 at, const kv::ScreenRect& r, float half, kv::Vec2 screen, kv::Vec2 lo,
                                             kv::Vec2 hi) {
    const kv::ScreenRect grown{r.min - kv::Vec2{half, half}, r.max + kv::Vec2{half, half}};
    if (!grown.Contains(at)) return at;
    // On a side edge it slides up or down, on the top or bottom edge across, to the nearer free end
    // (the other one when the nearer would leave the screen).
    const bool onSide = at.x <= lo.x + 0.5f || at.x >= hi.x - 0.5f || at.x <= 0 || at.x >= screen.x;
    const int axis = onSide ? 1 : 0;
    const float v = axis ? at.y : at.x;
    const float below = (axis ? grown.min.y : grown.min.x) - 0.01f;
    const float above = (axis ? grown.max.y : grown.max.x) + 0.01f;
    const float low = axis ? lo.y : lo.x, high = axis ? hi.y : hi.x;
    float to = (v - below <= above - v) ? below : above;
    if (to < low || to > high) to = (to == below) ? above : below;
    kv::Vec2 out = at;
    if (to >= low && to <= high) {
        (axis ? out.y : out.x) = to;
        return out;
    }
    // No room along the edge (a hint as wide as the screen): in from the edge, past the element.
    if (onSide) {
        const float in = at.x >= hi.x - 0.5f ? grown.min.x - 0.01f : grown.max.x + 0.01f;
        if (in >= lo.x && in <= hi.x) out.x = in;
    } else {
        const float in = at.y >= hi.y - 0.5f ? grown.min.y - 0.01f : grown.max.y + 0.01f;
        if (in >= lo.y && in <= hi.y) out.y = in;
    }
    return out;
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
        kv::SceneObject* badge = marker.Owner().FindChild("Count");
        countBadges.emplace_back(badge);
        countTexts.emplace_back(badge ? badge->GetComponentInChildren<kv::UiText>(true) : nullptr);
    }
    counts.assign(enemies.size(), 0);
    placed.reserve(enemies.size());
}

int EnemyIndicatorController::MarkerCount(size_t i) const { return i < counts.size() ? counts[i] : 0; }

void EnemyIndicatorController::OnUpdate() {
    if (!mainCamera) mainCamera = kv::Camera::Main();
    const kv::Camera* camera = mainCamera.Get();
    const kv::Vec2 screen = kv::Input::ScreenSize();
    const kv::Canvas* canvas = Owner().GetComponentInParent<kv::Canvas>();
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    const float top = topMargin * scale;
    const float half = indicatorTemplate ? 0.5f * std::max(indicatorTemplate->size.x, indicatorTemplate->size.y) * scale : 0.0f;

    // What the markers keep off this frame.
    clear.clear();
    for (const kv::Ref<kv::UiRect>& r : keepClear) {
        if (r && r->IsActiveAndEnabled()) clear.push_back(r->GetScreenRect());
    }
    for (GameCore::TimedHide* hint : kv::Runtime::Current().FindAll<GameCore::TimedHide>()) {
        if (!hint->target || !hint->target->ActiveInHierarchy()) continue;
        if (auto* r = hint->target->GetComponent<kv::UiRect>()) clear.push_back(r->GetScreenRect());
    }

    placed.clear();
    const kv::Vec2 lo{kMargin, kMargin};
    const kv::Vec2 hi{screen.x - kMargin, screen.y - std::max(kMargin, top)};
    for (size_t i = 0; i < enemies.size();) {
        EnemyHealth* enemy = enemies[i].Get();
        // A ship destroyed at the end of its sinking is as gone as a dead one.
        if (!enemy || enemy->isDead()) {
            if (kv::UiRect* marker = i < indicators.size() ? indicators[i].Get() : nullptr) marker->Owner().SetActive(false);
            enemies.erase(enemies.begin() + static_cast<std::ptrdiff_t>(i));
            if (i < indicators.size()) indicators.erase(indicators.begin() + static_cast<std::ptrdiff_t>(i));
            if (i < countTexts.size()) countTexts.erase(countTexts.begin() + static_cast<std::ptrdiff_t>(i));
            if (i < countBadges.size()) countBadges.erase(countBadges.begin() + static_cast<std::ptrdiff_t>(i));
            if (i < counts.size()) counts.erase(counts.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (camera && i < indicators.size()) {
            const kv::Vec3 s = camera->WorldToScreen(enemy->Place().Position());
            kv::Vec2 p{s.x, s.y};
            // Behind the camera the projection mirrors; push the point past the bottom edge instead.
            if (s.z < 0) p = {screen.x - s.x, -1};
            bool onScreen = false;
            kv::Vec2 at = MarkerPosition(p, screen, onScreen, top);
            // A ship whose middle lies just past an edge still shows half its hull: no marker yet.
            const bool inView = s.z >= 0 && p.x >= -half && p.x <= screen.x + half && p.y >= -half && p.y <= screen.y + half;
            if (!onScreen && !inView) {
                for (const kv::ScreenRect& r : clear) at = SlidePast(at, r, half + kClearance * scale, screen, lo, hi);
                placed.push_back({at, 1, i});
            }
        }
        ++i;
    }
    // Two markers that would touch, or where one's count badge (out of its corner) would reach the
    // other: one stands for both.
    Merge(placed, 3.0f * half);
    std::fill(counts.begin(), counts.end(), 0);
    for (const Placed& m : placed) counts[m.leader] = m.count;
    for (size_t i = 0; i < indicators.size(); ++i) {
        kv::UiRect* marker = indicators[i].Get();
        if (!marker) continue;
        marker->Owner().SetActive(counts[i] > 0);
        const bool several = counts[i] > 1;
        if (kv::SceneObject* badge = countBadges[i].Get(); badge && badge->ActiveSelf() != several) badge->SetActive(several);
        if (kv::UiText* text = countTexts[i].Get(); text && several) {
            const std::string label = std::to_string(counts[i]);
            if (text->Text() != label) text->SetText(label);
        }
    }
    // The markers are copies of one template under this object: one frame to place them all in.
    std::optional<ScreenPoint::Frame> frame;
    for (const Placed& m : placed) {
        // The mean of places on two edges lies a little inside them: held back to the edges' band.
        kv::Vec2 at{std::clamp(m.at.x, lo.x, std::max(lo.x, hi.x)), std::clamp(m.at.y, lo.y, std::max(lo.y, hi.y))};
        kv::UiRect* marker = indicators[m.leader].Get();
        if (!marker) continue;
        if (!frame) frame = ScreenPoint::FrameOf(*marker);
        ScreenPoint::Place(*marker, at, *frame);
    }
}
