/*
 * Turns a camera's placement and lens fields into matrices and maps points between world and
 * screen. The screen size, and with it the aspect, comes from the owner's runtime, and both
 * matrices are kept with the values they were made from. Enabling joins the RenderSystem list that
 * Main() reads; disabling and destruction leave it.
 */
#include "engine/render/camera.h"

#include <cmath>
#include <cstring>

#include "engine/core/runtime.h"
#include "engine/render/render_system.h"

namespace kv {

void Camera::Describe(Schema<Camera>& s) {
    s.Field("fieldOfView", &Camera::fieldOfView);
    s.Field("nearClip", &Camera::nearClip);
    s.Field("farClip", &Camera::farClip);
    s.Field("backgroundColor", &Camera::backgroundColor);
    s.Field("fogStart", &Camera::fogStart);
    s.Field("fogEnd", &Camera::fogEnd);
}

Camera* Camera::Main() {
    Runtime* r = Runtime::CurrentOrNull();
    if (!r) return nullptr;
    const RenderSystem* s = r->FindService<RenderSystem>();
    return s && !s->Cameras().empty() ? s->Cameras().front() : nullptr;
}

Vec2 Camera::ScreenSize() const {
    Runtime* r = Owner().GetRuntime();
    return r ? r->GetViewport().ScreenSize() : Viewport::DefaultSize;
}

float Camera::Aspect() const {
    const Vec2 s = ScreenSize();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

// Bit for bit: made again from the same bits, a matrix would come out the same.
Mat4 Camera::ViewMatrix() const {
    const Quat q = Place().Rotation();
    const ViewKey key{Place().Position(), {q.x, q.y, q.z, q.w}};
    // Compared as bits, 0 and -0 differ and cost only a rebuild, while a NaN matches itself and
    // does not force one at every call.
    if (!viewMade_ || std::memcmp(&key, &viewKey_, sizeof key) != 0) {
        view_ = Mat4::View(key.position, q);
        viewKey_ = key;
        viewMade_ = true;
    }
    return view_;
}

Mat4 Camera::ProjectionMatrix() const {
    const ProjectionKey key{fieldOfView, Aspect(), nearClip, farClip};
    if (!projectionMade_ || std::memcmp(&key, &projectionKey_, sizeof key) != 0) {
        projection_ = Mat4::Perspective(key.fieldOfView, key.aspect, key.nearClip, key.farClip);
        projectionKey_ = key;
        projectionMade_ = true;
    }
    return projection_;
}

Vec3 Camera::WorldToScreen(Vec3 world) const {
    const Vec2 size = ScreenSize();
    const Vec3 view = ViewMatrix().TransformPoint(world);
    const Vec4 clip = ProjectionMatrix() * Vec4{view.x, view.y, view.z, 1};
    // A point in the camera's own plane has no projection; keep it finite.
    const float w = std::fabs(clip.w) < 1e-6f ? 1e-6f : clip.w;
    // x / w runs from -1 to 1 across the screen: 0.5 on a width of 1000 gives (0.25 + 0.5) * 1000
    // = 750.
    return {(clip.x / w * 0.5f + 0.5f) * size.x, (clip.y / w * 0.5f + 0.5f) * size.y, view.z};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    const Vec2 size = ScreenSize();
    const float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    // The inverse of WorldToScreen: pixel 750 of 1000 gives 0.5. A screen without width counts as
    // its centre.
    const float nx = size.x > 0 ? screen.x / size.x * 2 - 1 : 0;
    const float ny = size.y > 0 ? screen.y / size.y * 2 - 1 : 0;
    const Vec3 viewDir{nx * t * Aspect(), ny * t, 1};
    const Vec3 dir = (Place().Rotation() * viewDir).Normalized();
    // viewDir has z = 1, so times nearClip it ends on the near plane; the normalized dir would
    // fall short of it off centre.
    return {Place().Position() + Place().Rotation() * (viewDir * nearClip), dir};
}

Vec3 Camera::ScreenToWorld(Vec3 screen) const {
    const Vec2 size = ScreenSize();
    const float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    const float nx = size.x > 0 ? screen.x / size.x * 2 - 1 : 0;
    const float ny = size.y > 0 ? screen.y / size.y * 2 - 1 : 0;
    // At 60 degrees t is about 0.577, so at depth 10 the top edge lies 5.77 above the axis.
    const Vec3 view{nx * t * Aspect() * screen.z, ny * t * screen.z, screen.z};
    return Place().Position() + Place().Rotation() * view;
}

Camera::~Camera() { RenderSystem::Leave(*this); }
void Camera::OnEnable() { RenderSystem::Join(*this); }
void Camera::OnDisable() { RenderSystem::Leave(*this); }

}  // namespace kv
