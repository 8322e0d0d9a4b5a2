#pragma once
// The follow camera: keeps the offset to the ship that the level starts with, eases toward it in every
// physics step, and closes in by zoomMultiplier once the screen has been left alone for a second.
// It moves its own object; the renderer's camera sits on that object.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/math/vec3.h"
#include "engine/routines/routine.h"

namespace GameCore::Cam {

class CameraController : public kv::Component {
    KV_COMPONENT(CameraController)
public:
    static void Describe(kv::Schema<CameraController>& s);

    /// What the camera follows; when empty at creation, the object of the scene's PlayerMovement.
    kv::Ref<kv::SceneObject> followTarget;
    /// Easing rate toward the wanted position, per second; at or above one per step it lands exactly.
    float followSpeed = 2;
    bool lookAtTarget = false;
    /// The close view is the starting offset divided by this; 1 turns the zoom off. At most 0 is taken as 1.
    float zoomMultiplier = 1.2f;

    /// Camera minus target at start (the far view), the close view, and the one in use.
    kv::Vec3 StartOffset() const { return startOffset; }
    kv::Vec3 IdleOffset() const { return idleOffset; }
    kv::Vec3 Offset() const { return offset; }

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnPhysicsStep() override;

private:
    void CalculatePosition();
    kv::Routine ZoomRoutine();

    kv::Vec3 startOffset{};
    kv::Vec3 idleOffset{};
    kv::Vec3 offset{};
};

}  // namespace GameCore::Cam
