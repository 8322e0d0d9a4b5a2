/*
 * Copies the main camera's facing onto the object after the frame's updates; without a camera at
 * creation it never turns.
 */
#include "game/feedback/billboard.h"
#include "engine/core/placement.h"

#include "engine/render/camera.h"

namespace GameCore {

void Billboard::OnCreate() {
    if (kv::Camera* c = kv::Camera::Main()) {
        camera = c;
        camPlacement = &c->Place();
    }
}

void Billboard::OnLateUpdate() {
    if (!camera || !camPlacement) return;
    // Aiming along the camera's forward, not at the camera, keeps all billboards parallel.
    Place().LookAt(Place().Position() + camPlacement->Forward(), kv::Vec3::Up());
}

}  // namespace GameCore
