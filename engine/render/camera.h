#pragma once
// Camera: a perspective view from its object's placement (looking along forward, +z). The main camera is
// the first enabled one on an active object, in creation order. Screen positions are pixels from the
// bottom-left corner of the screen that the runtime's viewport knows.

#include "engine/core/component.h"
#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/render/mat4.h"

namespace kv {

class RenderSystem;

struct Ray {
    Vec3 origin;
    /// Unit length.
    Vec3 direction;
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
    KV_COMPONENT(Camera)
public:
    static void Describe(Schema<Camera>& s);

    /// Vertical opening in degrees.
    float fieldOfView = 60;
    float nearClip = 0.3f;
    float farClip = 500;
    /// The sky: the colour behind everything, and what the distance fades into.
    Rgba backgroundColor{0.64f, 0.81f, 0.92f, 1};
    /// Distance fog from fogStart to fogEnd (world units); fogEnd <= fogStart turns it off.
    float fogStart = 70;
    float fogEnd = 190;

    /// The first enabled camera (in creation order) on an active object, or null.
    static Camera* Main();

    Vec2 ScreenSize() const;
    float Aspect() const;
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;
    /// x, y in pixels from the bottom-left corner; z is the depth along the camera's forward (negative
    /// behind the camera, where x and y are mirrored and mean nothing).
    Vec3 WorldToScreen(Vec3 world) const;
    /// The ray from the near plane through a screen pixel, into the scene.
    Ray ScreenPointToRay(Vec2 screen) const;
    /// The world point at a screen pixel, `depth` units in front of the camera (z of WorldToScreen).
    Vec3 ScreenToWorld(Vec3 screen) const;

    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    RenderSystem* renderSystem_ = nullptr;  // while registered
    uint32_t renderSlot_ = 0;               // where it stood in its list (a hint)
    // The matrices as last made and the exact values they were made from: the markers, the bot and the
    // renderer ask many times a frame, and the camera moves once.
    struct ViewKey {
        Vec3 position;
        float rotation[4];
    };
    struct ProjectionKey {
        float fieldOfView, aspect, nearClip, farClip;
    };
    mutable bool viewMade_ = false, projectionMade_ = false;
    mutable ViewKey viewKey_{};
    mutable ProjectionKey projectionKey_{};
    mutable Mat4 view_{}, projection_{};
};

}  // namespace kv
