#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/ui_drawing.h"

namespace kv {

RenderSystem::RenderSystem(Runtime& runtime) : runtime_(runtime) {}

RenderSystem::~RenderSystem() {
    // Components freed after the service (at the runtime's end) must find nothing to leave.
    for (Camera* c : cameras_.Items()) c->renderSystem_ = nullptr;
    for (Light* c : lights_.Items()) c->renderSystem_ = nullptr;
    for (MeshRenderer* c : meshRenderers_.Items()) c->renderSystem_ = nullptr;
    for (ParticleSystem* c : particleSystems_.Items()) c->renderSystem_ = nullptr;
}

template <>
CreationOrderList<Camera>& RenderSystem::ListOf<Camera>() { return cameras_; }
template <>
CreationOrderList<Light>& RenderSystem::ListOf<Light>() { return lights_; }
template <>
CreationOrderList<MeshRenderer>& RenderSystem::ListOf<MeshRenderer>() { return meshRenderers_; }
template <>
CreationOrderList<ParticleSystem>& RenderSystem::ListOf<ParticleSystem>() { return particleSystems_; }

template <class T>
void RenderSystem::JoinList(T& c) {
    if (c.renderSystem_) return;
    Runtime* r = c.Owner().GetRuntime();
    if (!r) return;  // a template's component: never drawn
    RenderSystem& s = r->GetService<RenderSystem>();
    s.template ListOf<T>().Join(c);
    c.renderSystem_ = &s;
}

template <class T>
void RenderSystem::LeaveList(T& c) {
    if (!c.renderSystem_) return;
    c.renderSystem_->template ListOf<T>().Leave(c);
    c.renderSystem_ = nullptr;
}

void RenderSystem::Join(Camera& c) { JoinList(c); }
void RenderSystem::Join(Light& c) { JoinList(c); }
void RenderSystem::Join(MeshRenderer& c) { JoinList(c); }
void RenderSystem::Join(ParticleSystem& c) { JoinList(c); }
void RenderSystem::Leave(Camera& c) { LeaveList(c); }
void RenderSystem::Leave(Light& c) { LeaveList(c); }
void RenderSystem::Leave(MeshRenderer& c) { LeaveList(c); }
void RenderSystem::Leave(ParticleSystem& c) { LeaveList(c); }

bool RenderSystem::CurrentDraws() {
    const RenderSystem* system = Runtime::Current().FindService<RenderSystem>();
    return system && system->Draws();
}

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

    Camera* camera = Cameras().empty() ? nullptr : Cameras().front();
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
    Light* sun = Lights().empty() ? nullptr : Lights().front();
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
        for (MeshRenderer* r : meshRenderers_.Slots()) {
            if (!r || r->color.a <= 0) continue;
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
        // Solid meshes near to far: on a software renderer a pixel hidden by one already drawn fails the
        // depth test before it is shaded (the sea under the hulls, the far sea under the near one).
        std::stable_sort(f.opaque.begin(), f.opaque.end(),
                         [](const MeshDraw& a, const MeshDraw& b) { return a.depth < b.depth; });
        std::stable_sort(f.transparent.begin(), f.transparent.end(),
                         [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });
        for (ParticleSystem* ps : particleSystems_.Slots()) {
            if (!ps) continue;
            auto& list = ps->additive ? f.additiveParticles : f.particles;
            for (const ParticleSystem::Particle& p : ps->Particles()) {
                list.push_back({p.position, ps->SizeAt(p), ps->ColorAt(p)});
            }
        }
    }
    UiDrawing::Build(f.ui, runtime_, camera);
}

}  // namespace kv
