/*
 * Moves the camera's object after a target, using one shared offset. OnStart measures the far
 * offset and derives the close one; after that OnUpdate selects the far one while the pointer is
 * down, and ZoomRoutine selects the close one after a wait. Both only change the offset: the
 * movement itself happens in the physics step, which eases toward target plus offset, so a switch
 * shows as a glide.
 */
#include "game/player/camera_controller.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/math/mathf.h"
#include "game/player/player_movement.h"

namespace GameCore::Cam {

void CameraController::Describe(kv::Schema<CameraController>& s) {
    s.Field("followTarget", &CameraController::followTarget);
    s.Field("followSpeed", &CameraController::followSpeed);
    s.Field("lookAtTarget", &CameraController::lookAtTarget);
    s.Field("zoomMultiplier", &CameraController::zoomMultiplier);
}

void CameraController::OnCreate() {
    // A target set in the data wins; the search must be done before OnStart measures the offset.
    if (followTarget) return;
    if (auto* ship = kv::FindFirst<Movement::PlayerMovement>()) followTarget = ship->Owner();
}

void CameraController::OnStart() {
    if (followTarget) {
        const kv::Vec3 target = followTarget->Place().Position();
        offset = Place().Position() - target;
        startOffset = offset;
        float k = zoomMultiplier;
        // Written as a negation so that NaN is caught too.
        if (!(k > 0)) {
            kv::Log::Warning(DebugName() + ": zoomMultiplier must be above 0; the camera does not zoom");
            k = 1;
        }
        // A start offset of (0, 12, -24) with multiplier 1.2 gives (0, 10, -20).
        idleOffset = startOffset / k;
        Place().SetPosition(target + offset);
    } else {
        // Nothing to follow: the camera stays where the scene put it.
        kv::Log::Warning(DebugName() + ": no follow target and no PlayerMovement in the scene");
    }
    StartRoutine(ZoomRoutine());
}

void CameraController::OnUpdate() {
    if (kv::Input::GetPointer()) offset = startOffset;
}

kv::Routine CameraController::ZoomRoutine() {
    for (;;) {
        if (followTarget && !kv::Input::GetPointer()) {
            co_await kv::WaitSeconds{1.0};
            offset = idleOffset;
        }
        // Yields on each pass; without it the loop would never give up control while the pointer
        // is down.
        co_await kv::WaitEndOfFrame{};
    }
}

void CameraController::OnPhysicsStep() { CalculatePosition(); }

void CameraController::CalculatePosition() {
    if (!followTarget) return;
    // Speed 2 with a delta of 0.02 covers 0.04 of the gap; the clamp prevents overshooting.
    const float t = kv::Mathf::Clamp01(followSpeed * kv::Time::DeltaTime());
    const kv::Vec3 target = followTarget->Place().Position();
    const kv::Vec3 wanted = target + offset;
    kv::Placement& self = Place();
    const kv::Vec3 p = self.Position();
    // A full step lands exactly, which p + (wanted - p) need not in floats.
    self.SetPosition(t >= 1 ? wanted : p + (wanted - p) * t);
    if (lookAtTarget) self.LookAt(target, kv::Vec3::Up());
}

}  // namespace GameCore::Cam
