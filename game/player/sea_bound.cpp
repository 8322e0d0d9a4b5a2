/*
 * Holds the player's ship inside a rectangle taken from the NavSurface on the same object and
 * lines that rectangle's edge with reef pieces. OnCreate finds the surface, OnStart finds the
 * player and lays the reef once, and OnLateUpdate pulls the ship back whenever it has left the
 * bound. Contains and Clamp share Inner, so they agree on where the edge lies.
 */
#include "game/player/sea_bound.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/math/quat.h"
#include "engine/navigation/nav_surface.h"
#include "game/player/player_movement.h"

namespace GameCore::Movement {
namespace {
struct Rect {
    float x0, x1, z0, z1;
};

Rect Inner(const kv::NavSurface& sea, float margin) {
    const kv::Vec3 c = sea.Owner().Place().Position();
    // The surface's size.y runs along world z. A margin wider than half the sea collapses the
    // rectangle to its centre line or point instead of inverting it, which std::clamp does not
    // allow. A side of 100 with margin 2.5 leaves 47.5 each way.
    const float hx = std::max(sea.size.x * 0.5f - margin, 0.0f), hz = std::max(sea.size.y * 0.5f - margin, 0.0f);
    return {c.x - hx, c.x + hx, c.z - hz, c.z + hz};
}

// A fixed scatter per piece, so the reef looks the same every run and draws nothing from the game's dice.
float Scatter(int i, int salt) {
    uint32_t h = static_cast<uint32_t>(i) * 2654435761u + static_cast<uint32_t>(salt) * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    // The result lies in [0, 1): the largest remainder, 9999, gives 0.9999.
    return static_cast<float>(h % 10000) / 10000.0f;
}
}  // namespace

void SeaBound::Describe(kv::Schema<SeaBound>& s) {
    s.Field("margin", &SeaBound::margin);
    s.Field("reefPiece", &SeaBound::reefPiece);
    s.Field("reefSpacing", &SeaBound::reefSpacing);
    s.Field("reefOffset", &SeaBound::reefOffset);
}

bool SeaBound::Contains(const kv::NavSurface& sea, kv::Vec3 p) const {
    const Rect r = Inner(sea, margin);
    return p.x >= r.x0 && p.x <= r.x1 && p.z >= r.z0 && p.z <= r.z1;
}

kv::Vec3 SeaBound::Clamp(const kv::NavSurface& sea, kv::Vec3 p) const {
    const Rect r = Inner(sea, margin);
    return {std::clamp(p.x, r.x0, r.x1), p.y, std::clamp(p.z, r.z0, r.z1)};
}

void SeaBound::OnCreate() {
    sea_ = Owner().GetComponent<kv::NavSurface>();
    if (!sea_) {
        kv::Log::Error(DebugName() + ": needs a NavSurface on its object, the sea it bounds");
    }
}

void SeaBound::OnStart() {
    player_ = kv::Runtime::Current().FindFirst<PlayerMovement>();
    if (sea_) LayReef();
}

void SeaBound::OnLateUpdate() {
    const kv::NavSurface* sea = sea_.Get();
    PlayerMovement* player = player_.Get();
    if (!sea || !player) return;
    kv::Placement& p = player->Place();
    const kv::Vec3 at = p.Position();
    const kv::Vec3 held = Clamp(*sea, at);
    // Writing an unchanged position back would round a child's local one each frame.
    if (held.x != at.x || held.z != at.z) p.SetPosition(held);
}

void SeaBound::LayReef() {
    const kv::SceneObject* piece = reefPiece.Get();
    // Written as a negated comparison so that a NaN spacing is refused too; the lower limit also
    // keeps the number of pieces in check.
    if (!piece || !(reefSpacing > 0.5f)) return;
    const kv::NavSurface& sea = *sea_;
    const kv::Vec3 c = Owner().Place().Position();
    const float hx = sea.size.x * 0.5f + reefOffset, hz = sea.size.y * 0.5f + reefOffset;
    // Round the rectangle edge by edge, corners included once.
    const kv::Vec3 corners[4] = {{c.x - hx, 0, c.z - hz}, {c.x + hx, 0, c.z - hz}, {c.x + hx, 0, c.z + hz},
                                 {c.x - hx, 0, c.z + hz}};
    // Runs on across all four sides, so pieces at the same k on different sides scatter
    // differently.
    int n = 0;
    for (int side = 0; side < 4; ++side) {
        const kv::Vec3 a = corners[side], b = corners[(side + 1) % 4];
        const float length = (b - a).Length();
        // Rounds to whole steps so the pieces divide the side evenly: 103 units at spacing 7 give
        // 15 steps of about 6.87.
        const int steps = std::max(1, static_cast<int>(std::round(length / reefSpacing)));
        // Stops short of t = 1, because the far corner is the next side's first piece.
        for (int k = 0; k < steps; ++k, ++n) {
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            kv::Vec3 at = a + (b - a) * t;
            // A little in and out along the edge's normal, so the reef does not read as a fence.
            const kv::Vec3 along = (b - a) / length;
            const kv::Vec3 out{along.z, 0, -along.x};
            // Up to one unit in or out, and up to a fifth of the spacing along the edge, 1.4 units
            // at spacing 7.
            at = at + out * ((Scatter(n, 1) - 0.5f) * 2.0f) + along * ((Scatter(n, 2) - 0.5f) * reefSpacing * 0.4f);
            const kv::Quat turn = kv::Quat::AngleAxis(Scatter(n, 3) * 360.0f, kv::Vec3::Up());
            kv::SceneObject& copy = kv::Spawn(*piece, at, turn);
            // Sizes run from 0.8 to just under 1.6 times the piece's own scale.
            const float s = 0.8f + Scatter(n, 4) * 0.8f;
            copy.Place().SetLocalScale(copy.Place().LocalScale() * s);
            copy.Place().SetParent(&Place(), true);
        }
    }
}

}  // namespace GameCore::Movement
