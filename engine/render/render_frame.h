#pragma once
// RenderFrame: everything one frame shows, gathered from the scenes by the render service and handed to
// the renderer. Plain data: a renderer that draws nothing ignores it, tests read it.

#include <memory>
#include <vector>

#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/render/mat4.h"
#include "engine/render/mesh.h"
#include "engine/render/ui_draw_list.h"

namespace kv {

struct MeshDraw {
    std::shared_ptr<const Mesh> mesh;
    Mat4 model;
    Rgba color = Rgba::White();
    Rgba secondColor = Rgba::White();
    bool unlit = false;
    bool doubleSided = false;
    /// Distance from the camera: solid meshes are drawn near to far, see-through ones far to near.
    float depth = 0;
};

struct ParticleDraw {
    Vec3 position;
    float size = 1;
    Rgba color;
};

struct RenderFrame {
    Vec2 screenSize{540, 960};
    bool hasCamera = false;
    Mat4 view, projection;
    Vec3 cameraPosition, cameraRight{1, 0, 0}, cameraUp{0, 1, 0};
    Rgba sky{0.64f, 0.81f, 0.92f, 1};
    float fogStart = 70, fogEnd = 190;
    /// The direction the sun's rays travel.
    Vec3 sunDirection{0, -1, 0};
    Rgba sunColor = Rgba::White();
    Rgba ambient{0.5f, 0.55f, 0.62f, 1};
    /// Seconds of real time, for the waves (they move while the game is paused, as the sea would).
    float time = 0;

    std::vector<MeshDraw> opaque;
    std::vector<MeshDraw> transparent;
    std::vector<ParticleDraw> particles;
    std::vector<ParticleDraw> additiveParticles;
    UiDrawList ui;

    void Clear() {
        hasCamera = false;
        opaque.clear();
        transparent.clear();
        particles.clear();
        additiveParticles.clear();
        ui.Clear();
    }
};

}  // namespace kv
