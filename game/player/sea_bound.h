#pragma once
// SeaBound: the edge of the playable sea. It sits on the object of the level's NavSurface and takes that
// surface's rectangle as the bound, so the water the enemies may sail and the water the player may sail
// are one. The player's ship is held `margin` inside the edge, and a reef is laid along it.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/math/vec3.h"

namespace kv {
class NavSurface;
}

namespace GameCore::Movement {

class PlayerMovement;

class SeaBound : public kv::Component {
    KV_COMPONENT(SeaBound)
public:
    static void Describe(kv::Schema<SeaBound>& s);

    /// How far inside the edge the centre of the player's ship stays, world units.
    float margin = 2.5f;
    /// One piece of the reef; copies are laid along the edge, just outside it. None: no reef.
    kv::Ref<kv::SceneObject> reefPiece;
    /// Distance between neighbouring pieces along the edge.
    float reefSpacing = 7;
    /// How far outside the edge the pieces stand.
    float reefOffset = 1.5f;

    /// `p` lies within the bound of `sea` (the margin included).
    bool Contains(const kv::NavSurface& sea, kv::Vec3 p) const;
    /// The nearest point to `p` within the bound of `sea`; its height is kept.
    kv::Vec3 Clamp(const kv::NavSurface& sea, kv::Vec3 p) const;

    void OnCreate() override;
    void OnStart() override;
    void OnLateUpdate() override;

private:
    void LayReef();

    kv::Ref<kv::NavSurface> sea_;
    kv::Ref<PlayerMovement> player_;
};

}  // namespace GameCore::Movement
