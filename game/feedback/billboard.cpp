#include "game/feedback/billboard.h"
#include "engine/core/placement.h"

#include <cstring>

#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "game/libraries/utilities/seen_only.h"

namespace GameCore {

namespace {

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

void Billboard::OnCreate() {
    if (kv::Camera* c = kv::Camera::Main()) {
        camera = c;
        camPlacement = &c->Place();
    }
}

void Billboard::Wake(kv::Component& c) {
    auto& b = static_cast<Billboard&>(c);
    b.placed_.moved = true;  // unread while asleep: look again
    b.SetPassIdle(false);
}

void Billboard::OnLateUpdate() {
    if (!kv::RenderSystem::CurrentDraws()) {
        // Nothing to turn until a frame is drawn: out of the late updates till then.
        if (kv::Runtime* r = Owner().GetRuntime()) {
            SetPassIdle(true);
            r->GetService<SeenOnly>().Sleep(*this, &Billboard::Wake);
        }
        return;
    }
    if (!camera || !camPlacement) return;
    // Its position and rotation unmoved and the camera unturned: the same inputs as last time.
    const kv::Quat cameraRotation = camPlacement->Rotation();
    if (turned_ && !placed_.moved && SameBits(cameraRotation, lastCamera_)) return;
    placed_.moved = false;
    lastCamera_ = cameraRotation;
    kv::Placement& p = Place();
    const kv::Vec3 position = p.Position();
    (void)p.Rotation();  // read, so that a turn from above is heard of
    const kv::Vec3 forward = camPlacement->Forward();
    const kv::Placement* parent = p.Parent();
    const kv::Quat parentRotation = parent ? parent->Rotation() : kv::Quat::Identity();
    // The same inputs give the same turn: a bar over a ship at rest under a still camera is left alone.
    if (turned_ && SameBits(position, lastPosition_) && SameBits(forward, lastForward_) &&
        SameBits(parentRotation, lastParent_) && SameBits(p.LocalRotation(), lastLocal_)) {
        return;
    }
    p.LookAt(position + forward, kv::Vec3::Up());
    turned_ = true;
    lastPosition_ = position;
    lastForward_ = forward;
    lastParent_ = parentRotation;
    lastLocal_ = p.LocalRotation();
}

}  // namespace GameCore
