#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/ui_drawing.h"

namespace kv {

RenderSystem::RenderSystem(Runtime& runtime) : runtime_(runtime) {}

void RenderSystem::Render() {
    ++framesRendered_;
    if (!renderer_->WantsFrames()) {
        renderer_->Draw(frame_);
        return;
    }
    BuildFrame(frame_);
    renderer_->Draw(frame_);
}

void RenderSystem::BuildFrame(RenderFrame& f) {
    f.Clear();
    f.screenSize = runtime_.GetViewport().ScreenSize();
    f.time = static_cast<float>(runtime_.GetTime().unscaledTime);

    Camera* camera = nullptr;
    for (Camera* c : runtime_.FindAll<Camera>()) {
        if (c->IsActiveAndEnabled()) {
            camera = c;
            break;
        }
    }
    if (camera) {
        f.hasCamera = true;
        f.view = camera->ViewMatrix();
        f.projection = camera->ProjectionMatrix();
        f.cameraPosition = camera->Place().Position();
        f.cameraRight = camera->Place().Right();
        f.cameraUp = camera->Place().Up();
        f.sky = camera->backgroundColor;
        f.fogStart = camera->fogStart;
        f.fogEnd = camera->fogEnd;
    }
    Light* sun = nullptr;
    for (Light* l : runtime_.FindAll<Light>()) {
        if (l->IsActiveAndEnabled()) {
            sun = l;
            break;
        }
    }
    if (sun) {
        f.sunDirection = sun->Direction();
        f.sunColor = sun->color * sun->intensity;
        f.ambient = sun->ambientColor;
    } else {
        const Light defaults;
        f.sunDirection = Light::DefaultDirection();
        f.sunColor = defaults.color * defaults.intensity;
        f.ambient = defaults.ambientColor;
    }
    f.sunColor.a = 1;

    if (camera) {
        for (MeshRenderer* r : runtime_.FindAll<MeshRenderer>()) {
            if (!r->IsActiveAndEnabled() || r->color.a <= 0) continue;
            std::shared_ptr<const Mesh> mesh = r->CurrentMesh();
            if (!mesh || mesh->TriangleCount() == 0) continue;
            const Placement& p = r->Place();
            MeshDraw d;
            d.model = Mat4::TRS(p.Position(), p.Rotation(), p.LossyScale());
            d.mesh = std::move(mesh);
            d.color = r->color;
            d.secondColor = r->secondColor;
            d.unlit = r->unlit;
            d.doubleSided = r->doubleSided;
            d.depth = Vec3::Distance(p.Position(), f.cameraPosition);
            (d.color.a < 0.999f ? f.transparent : f.opaque).push_back(std::move(d));
        }
        std::stable_sort(f.transparent.begin(), f.transparent.end(),
                         [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });
        for (ParticleSystem* ps : runtime_.FindAll<ParticleSystem>()) {
            if (!ps->IsActiveAndEnabled()) continue;
            auto& list = ps->additive ? f.additiveParticles : f.particles;
            for (const ParticleSystem::Particle& p : ps->Particles()) {
                list.push_back({p.position, ps->SizeAt(p), ps->ColorAt(p)});
            }
        }
    }
    UiDrawing::Build(f.ui, runtime_, camera);
}

}  // namespace kv
