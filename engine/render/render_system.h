#pragma once
// The render service: in the frame's render moment it gathers what the loaded scenes show (main camera,
// sun, mesh renderers, particles, interface) into a RenderFrame and hands it to the renderer. Until the
// app installs one, the renderer is a null renderer and nothing is gathered. Cameras, lights, mesh
// renderers and particle systems join it while they are enabled on active objects, as colliders join
// the physics world; each list is in creation order.
//
//   runtime.GetService<kv::RenderSystem>().SetRenderer(&glRenderer);

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"

namespace kv {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;

/// Registered components in creation order. Pools switch the same objects on and off all the time: a
/// leaver leaves a hole that keeps its place, so leaving and coming back cost no shift of the whole list,
/// and, while the member's note of its place holds, no search either.
template <class T>
class CreationOrderList {
public:
    /// Without holes.
    const std::vector<T*>& Items() {
        if (holes_ > 0) Compact();
        return items_;
    }
    /// With holes (null) in place, for passes that skip them.
    const std::vector<T*>& Slots() const { return items_; }

    /// `slot` is the member's own note of where it stood (any value at first): while it still holds, joining
    /// and leaving cost no search. Where a note is stale the search finds the same place.
    void Join(T& c, uint32_t& slot) {
        const uint64_t sequence = c.CreationSequence();
        if (items_.empty() || sequence > sequences_.back()) {
            slot = static_cast<uint32_t>(items_.size());
            items_.push_back(&c);
            sequences_.push_back(sequence);
            return;
        }
        // The search's answer: the first hole among the equal ones, else behind them.
        if (slot < items_.size() && !items_[slot] && sequences_[slot] == sequence &&
            (slot == 0 || sequences_[slot - 1] != sequence)) {
            items_[slot] = &c;
            --holes_;
            return;
        }
        size_t i = First(sequence);
        for (; i < sequences_.size() && sequences_[i] == sequence; ++i) {
            if (!items_[i]) {
                items_[i] = &c;
                --holes_;
                slot = static_cast<uint32_t>(i);
                return;
            }
        }
        const auto at = static_cast<std::ptrdiff_t>(i);
        items_.insert(items_.begin() + at, &c);
        sequences_.insert(sequences_.begin() + at, sequence);
        slot = static_cast<uint32_t>(i);
    }

    void Leave(T& c, uint32_t slot) {
        if (slot < items_.size() && items_[slot] == &c) {
            LeaveAt(slot);
            return;
        }
        const uint64_t sequence = c.CreationSequence();
        for (size_t i = First(sequence); i < sequences_.size() && sequences_[i] == sequence; ++i) {
            if (items_[i] == &c) {
                LeaveAt(i);
                return;
            }
        }
    }

private:
    void LeaveAt(size_t i) {
        items_[i] = nullptr;
        ++holes_;
        // Holes of the destroyed never fill again: sweep once they outnumber the members.
        if (holes_ > 64 && holes_ > items_.size() - holes_) Compact();
    }

    size_t First(uint64_t sequence) const {
        return static_cast<size_t>(std::lower_bound(sequences_.begin(), sequences_.end(), sequence) -
                                   sequences_.begin());
    }

    void Compact() {
        size_t kept = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (!items_[i]) continue;
            items_[kept] = items_[i];
            sequences_[kept] = sequences_[i];
            ++kept;
        }
        items_.resize(kept);
        sequences_.resize(kept);
        holes_ = 0;
    }

    std::vector<T*> items_;
    std::vector<uint64_t> sequences_;  // items_'s creation sequences, kept for holes too
    size_t holes_ = 0;
};

class RenderSystem : public Subsystem {
public:
    explicit RenderSystem(Runtime& runtime);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    /// The enabled ones of the runtime, in creation order.
    const std::vector<Camera*>& Cameras() const { return cameras_.Items(); }
    const std::vector<Light*>& Lights() const { return lights_.Items(); }
    const std::vector<MeshRenderer*>& MeshRenderers() const { return meshRenderers_.Items(); }
    const std::vector<ParticleSystem*>& ParticleSystems() const { return particleSystems_.Items(); }

    // Registration: the components call these from OnEnable, OnDisable and their destructors.
    static void Join(Camera& c);
    static void Join(Light& c);
    static void Join(MeshRenderer& c);
    static void Join(ParticleSystem& c);
    static void Leave(Camera& c);
    static void Leave(Light& c);
    static void Leave(MeshRenderer& c);
    static void Leave(ParticleSystem& c);

    /// A seed for a particle system's own stream, one after another in the order they are first enabled
    /// (on the main thread), so the same game gives every effect the same numbers: never from a
    /// process-wide count, which loads on another thread and earlier runtimes would shift.
    uint64_t NextParticleSeed() { return particleSeed_ += 0x632be59bd9b4e019ull; }

    /// The renderer must outlive its use here; null goes back to the null renderer. Whether it wants frames
    /// is read now (a renderer's answer does not change).
    void SetRenderer(Renderer* renderer) {
        renderer_ = renderer ? renderer : &null_;
        draws_ = renderer_->WantsFrames();
    }
    Renderer& GetRenderer() const { return *renderer_; }
    /// Whether anything draws this runtime's frames (false headless: tests, autoplay without --render), so
    /// that what exists only to be seen need not be computed. Asked by every cone and billboard each step.
    bool Draws() const { return draws_; }
    /// The same for the current runtime; false when it has no render system.
    static bool CurrentDraws() {
        const Runtime* runtime = Runtime::CurrentOrNull();
        const RenderSystem* system = runtime ? runtime->FindService<RenderSystem>() : nullptr;
        return system && system->draws_;
    }

    void Render() override;
    /// Fills `out` from the loaded scenes as Render would (public for tests and tools).
    void BuildFrame(RenderFrame& out);
    /// The frame given to the renderer last (empty while the null renderer is installed).
    const RenderFrame& LastFrame() const { return frame_; }
    uint64_t FramesRendered() const { return framesRendered_; }

private:
    template <class T>
    CreationOrderList<T>& ListOf();
    template <class T>
    static void JoinList(T& c);
    template <class T>
    static void LeaveList(T& c);

    /// A draw of the frame being built and where it sorts: near to far for solid meshes, far to near for
    /// see-through ones, creation order among equals (as a stable sort of the creation-ordered list gives).
    struct DrawKey {
        uint32_t depth;  // the distance's order as an integer, reversed for see-through meshes
        uint32_t draw;   // its index in seen_
    };
    /// What a draw's first pass found, for writing it in its sorted place.
    struct Seen {
        MeshRenderer* renderer;
        std::shared_ptr<const Mesh> mesh;
        Vec3 position;
        float depth;
    };
    /// Sorts by depth, keeping the keys' order among equals.
    void SortDraws(std::vector<DrawKey>& keys);
    void EmitDraws(const std::vector<DrawKey>& keys, std::vector<MeshDraw>& out);

    Runtime& runtime_;
    uint64_t particleSeed_ = 0x9e3779b97f4a7c15ull;
    // Mutable: reading a list sweeps its holes out.
    mutable CreationOrderList<Camera> cameras_;
    mutable CreationOrderList<Light> lights_;
    mutable CreationOrderList<MeshRenderer> meshRenderers_;
    mutable CreationOrderList<ParticleSystem> particleSystems_;
    NullRenderer null_;
    Renderer* renderer_ = &null_;
    bool draws_ = false;  // renderer_->WantsFrames()
    RenderFrame frame_;
    uint64_t framesRendered_ = 0;
    // Kept between frames, with their capacity: building a frame allocates nothing once the scene is seen.
    std::vector<Seen> seen_;
    std::vector<DrawKey> opaqueKeys_, transparentKeys_, sorting_;
};

}  // namespace kv
