#pragma once
// Billboard: keeps its object facing the way the camera faces (bars and labels over ships).

#include "engine/core/component.h"
#include "engine/core/placement.h"
#include "engine/render/camera.h"
#include "game/libraries/utilities/seen_only.h"

namespace GameCore {

class Billboard : public kv::Component {
    KV_COMPONENT(Billboard)
public:
    static void Describe(kv::Schema<Billboard>&) {}
    ~Billboard() override { placed_.Unwatch(); }
    void OnCreate() override;
    void OnEnable() override { placed_.Watch(Place()); }
    void OnDisable() override { placed_.Unwatch(); }
    /// Only seen: nothing is turned while nothing draws the frames (it sits out the late updates till a
    /// frame is drawn, see SeenOnly), nor when its position, the camera's direction, its parent's rotation
    /// and its own are the bits they were at its last turn.
    void OnLateUpdate() override;

private:
    static void Wake(kv::Component& c);

    kv::Placement* camPlacement = nullptr;
    kv::Ref<kv::Camera> camera;
    // What the last turn was made from, and the local rotation it wrote.
    bool turned_ = false;
    kv::Vec3 lastPosition_, lastForward_;
    kv::Quat lastParent_, lastLocal_;
    kv::Quat lastCamera_;  // the camera's rotation at the last look
    MovedFlag placed_;     // its own placement moved or turned since the last look
};

}  // namespace GameCore
