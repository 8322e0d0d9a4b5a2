#include "engine/render/render_system.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/ui_drawing.h"

namespace kv {

namespace {
// Bit for bit, so that a model matrix is reused only where TRS would give the very same one.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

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
        ++framesBuilt_;
        unsorted_.clear();
        opaqueKeys_.clear();
        transparentKeys_.clear();
        for (MeshRenderer* r : meshRenderers_.Slots()) {
            if (!r || r->color.a <= 0) continue;
            std::shared_ptr<const Mesh> mesh = r->CurrentMesh();
            if (!mesh || mesh->TriangleCount() == 0) continue;
            const Placement& p = r->Place();
            MeshDraw& d = unsorted_.emplace_back();
            const Vec3 position = p.Position();
            const Quat rotation = p.Rotation();
            const Vec3 scale = p.LossyScale();
            MeshRenderer::DrawnAt& at = r->drawnAt_;
            if (!at.valid || !SameBits(at.position, position) || !SameBits(at.rotation, rotation) ||
                !SameBits(at.scale, scale)) {
                at = {position, scale, rotation, Mat4::TRS(position, rotation, scale), true};
            }
            d.model = at.model;
            d.mesh = std::move(mesh);
            d.color = r->color;
            d.secondColor = r->secondColor;
            d.unlit = r->unlit;
            d.doubleSided = r->doubleSided;
            d.depth = Vec3::Distance(position, f.cameraPosition);
            // A distance is never negative: its bits order as the floats do (+0 for a -0, NaN last).
            const float depth = d.depth + 0.0f;
            uint32_t bits = std::isnan(depth) ? 0xffffffffu : std::bit_cast<uint32_t>(depth);
            const bool seeThrough = d.color.a < 0.999f;
            if (seeThrough) bits = ~bits;
            (seeThrough ? transparentKeys_ : opaqueKeys_)
                .push_back({bits, static_cast<uint32_t>(unsorted_.size() - 1), r->CreationSequence(), r});
        }
        // Solid meshes near to far: on a software renderer a pixel hidden by one already drawn fails the
        // depth test before it is shaded (the sea under the hulls, the far sea under the near one).
        SortDraws(opaqueKeys_, 0);
        SortDraws(transparentKeys_, 1);
        f.opaque.reserve(opaqueKeys_.size());
        for (const DrawKey& k : opaqueKeys_) f.opaque.push_back(std::move(unsorted_[k.draw]));
        f.transparent.reserve(transparentKeys_.size());
        for (const DrawKey& k : transparentKeys_) f.transparent.push_back(std::move(unsorted_[k.draw]));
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

// Between two frames few meshes change places in depth: starting from last frame's order, an insertion
// sort has little to do. The order is total (depth, then creation), so any sort gives the same list.
void RenderSystem::SortDraws(std::vector<DrawKey>& keys, uint8_t list) {
    const uint64_t last = framesBuilt_ - 1;
    const auto rankedLast = [&](const MeshRenderer& r) { return r.drawRankFrame_ == last && r.drawRankList_ == list; };
    uint32_t ranks = 0;
    for (const DrawKey& k : keys) {
        if (rankedLast(*k.renderer)) ranks = std::max(ranks, k.renderer->drawRank_ + 1);
    }
    constexpr uint32_t kNone = 0xffffffffu;
    byRank_.assign(ranks, kNone);
    for (uint32_t i = 0; i < keys.size(); ++i) {
        const MeshRenderer& r = *keys[i].renderer;
        if (!rankedLast(r)) continue;
        if (byRank_[r.drawRank_] == kNone) byRank_[r.drawRank_] = i;
        else keys[i].renderer = nullptr;  // cannot happen (ranks are unique); placed as new, to be safe
    }
    placed_.clear();
    for (uint32_t i : byRank_) {
        if (i != kNone) placed_.push_back(keys[i]);
    }
    for (DrawKey& k : keys) {
        if (!k.renderer || !rankedLast(*k.renderer)) placed_.push_back(k);  // new this frame: creation order
    }
    // Insertion sort while it is cheap; past a budget (a camera cut, the first frame) a full sort.
    size_t moves = 0;
    const size_t budget = 8 * placed_.size() + 64;
    for (size_t i = 1; i < placed_.size() && moves <= budget; ++i) {
        const DrawKey k = placed_[i];
        size_t j = i;
        for (; j > 0 && k < placed_[j - 1]; --j) placed_[j] = placed_[j - 1];
        placed_[j] = k;
        moves += i - j;
    }
    if (moves > budget) std::sort(placed_.begin(), placed_.end());
    keys.swap(placed_);
    for (uint32_t i = 0; i < keys.size(); ++i) {
        MeshRenderer* r = keys[i].renderer;
        if (!r) continue;
        r->drawRank_ = i;
        r->drawRankFrame_ = framesBuilt_;
        r->drawRankList_ = list;
    }
}

}  // namespace kv
