#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/math/same_bits.h"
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
    s.template ListOf<T>().Join(c, c.renderSlot_);
    c.renderSystem_ = &s;
}

template <class T>
void RenderSystem::LeaveList(T& c) {
    if (!c.renderSystem_) return;
    c.renderSystem_->template ListOf<T>().Leave(c, c.renderSlot_);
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


void RenderSystem::Render() {
    // Counts each call, including those where no frame is gathered.
    ++framesRendered_;
    if (!renderer_->WantsFrames()) {
        // Draw is still called, with the stored frame as it is and not refilled.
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
        // A light's defaults, taken once: a component made each frame would allocate its life token.
        struct Defaults {
            Rgba sun, ambient;
        };
        static const Defaults defaults = [] {
            const Light light;
            return Defaults{light.color * light.intensity, light.ambientColor};
        }();
        f.sunDirection = Light::DefaultDirection();
        f.sunColor = defaults.sun;
        f.ambient = defaults.ambient;
    }
    f.sunColor.a = 1;

    if (camera) {
        // First what is drawn and where it sorts, then each draw written once, in its sorted place.
        opaqueKeys_.clear();
        transparentKeys_.clear();
        seen_.clear();
        for (MeshRenderer* r : meshRenderers_.Slots()) {
            if (!r || r->color.a <= 0) continue;
            std::shared_ptr<const Mesh> mesh = r->CurrentMesh();
            if (!mesh || mesh->TriangleCount() == 0) continue;
            const MeshRenderer::DrawnAt& at = r->drawnAt_;
            const Vec3 position = at.valid && !r->placementMoved_ ? at.position : r->Place().Position();
            const float depth = Vec3::Distance(position, f.cameraPosition);
            // A distance is never negative: its bits order as the floats do (+0 for a -0, NaN last).
            const float ordered = depth + 0.0f;
            uint32_t bits = std::isnan(ordered) ? 0xffffffffu : BitsOf(ordered);
            const bool seeThrough = r->color.a < 0.999f;
            if (seeThrough) bits = ~bits;
            (seeThrough ? transparentKeys_ : opaqueKeys_).push_back({bits, static_cast<uint32_t>(seen_.size())});
            seen_.push_back({r, std::move(mesh), position, depth});
        }
        // Solid meshes near to far: on a software renderer a pixel hidden by one already drawn fails the
        // depth test before it is shaded (the sea under the hulls, the far sea under the near one).
        SortDraws(opaqueKeys_);
        SortDraws(transparentKeys_);
        EmitDraws(opaqueKeys_, f.opaque);
        EmitDraws(transparentKeys_, f.transparent);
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

// The keys come in creation order; a radix sort on the depth's bits is stable, so equals keep that order:
// the list a stable sort of the creation-ordered list gives, in a few passes over small keys and nothing
// that grows with how much moved.
void RenderSystem::SortDraws(std::vector<DrawKey>& keys) {
    const size_t n = keys.size();
    if (n < 2) return;
    uint32_t counts[4][256] = {};
    for (const DrawKey& k : keys) {
        for (int b = 0; b < 4; ++b) ++counts[b][(k.depth >> (8 * b)) & 0xff];
    }
    sorting_.resize(n);
    for (int b = 0; b < 4; ++b) {
        uint32_t* count = counts[b];
        if (count[(keys[0].depth >> (8 * b)) & 0xff] == n) continue;  // every key has this byte
        uint32_t at = 0;
        for (int v = 0; v < 256; ++v) {
            const uint32_t c = count[v];
            count[v] = at;
            at += c;
        }
        for (const DrawKey& k : keys) sorting_[count[(k.depth >> (8 * b)) & 0xff]++] = k;
        keys.swap(sorting_);
    }
}

void RenderSystem::EmitDraws(const std::vector<DrawKey>& keys, std::vector<MeshDraw>& out) {
    out.reserve(keys.size());
    for (const DrawKey& k : keys) {
        Seen& seen = seen_[k.draw];
        MeshRenderer& r = *seen.renderer;
        MeshRenderer::DrawnAt& at = r.drawnAt_;
        if (!at.valid || r.placementMoved_) {
            const Placement& p = r.Place();
            const Quat rotation = p.Rotation();
            const Vec3 scale = p.LossyScale();
            if (!at.valid || !SameBits(at.position, seen.position) || !SameBits(at.rotation, rotation) ||
                !SameBits(at.scale, scale)) {
                at = {seen.position, scale, rotation, Mat4::TRS(seen.position, rotation, scale), true};
            }
            // Position, rotation and scale are read now: the next change of any is told.
            r.placementMoved_ = false;
            r.ListenAgain();
        }
        out.push_back(MeshDraw{std::move(seen.mesh), at.model, r.color, r.secondColor, r.unlit, r.doubleSided, seen.depth});
    }
}

}  // namespace kv
