#pragma once
// ParticleSystem: small world-space sprites emitted from its object (explosions, splashes, sparkles).
// Particles live in world space, so they stay where they were emitted when the object moves. Simulated in
// game time in the object's update. A sprite exists only to be seen: while nothing draws the frames
// (tests, autoplay) a burst keeps each particle's lifetime alone, so that counts, IsPlaying and a
// detached effect's end go as in a drawn run, and nothing is placed, moved or coloured.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/curve.h"
#include "engine/math/quat.h"
#include "engine/math/random.h"
#include "engine/math/rgba.h"
#include "engine/math/vec3.h"

namespace kv {

class RenderSystem;

class ParticleSystem : public Component {
    KV_COMPONENT(ParticleSystem)
public:
    ParticleSystem();
    static void Describe(Schema<ParticleSystem>& s);

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 1;
        /// Whose burst it came from, for a system that holds the bursts of many emitters (EmitBurst), and
        /// which of that emitter's showings (ClearTagged ends one).
        uint32_t tag = 0;
        uint32_t showing = 0;
    };

    /// Plays each time the object is enabled (pooled effects replay on reuse).
    bool playOnEnable = true;
    /// Emission cycles repeat until Stop; otherwise one cycle of `duration` seconds.
    bool loop = false;
    float duration = 1;
    /// Emitted at once at the start of each cycle.
    int burstCount = 20;
    /// Emitted per second during a cycle.
    float rateOverTime = 0;
    float lifetime = 1;
    float startSpeed = 4;
    float startSize = 0.5f;
    /// 0..1: how far lifetime, speed and size vary per particle (0.3: +-30%).
    float randomness = 0.3f;
    /// Size factor over the normalised age (0 at birth, 1 at death).
    Curve sizeOverLife;
    /// Colour at birth and at death, blended over the age.
    Rgba startColor = Rgba::White();
    Rgba endColor{1, 1, 1, 0};
    /// Downward acceleration, units per second squared.
    float gravity = 0;
    /// Fraction of the speed lost per second.
    float drag = 0;
    /// Directions within this angle (degrees) of the object's up; 180 emits all round.
    float coneAngle = 30;
    /// Particles start anywhere within this distance of the object.
    float shapeRadius = 0.1f;
    int maxParticles = 200;
    /// Added light (fire, sparks) instead of covering what is behind.
    bool additive = false;

    /// Starts a new cycle (and its burst); a playing system restarts its cycle.
    void Play();
    /// Ends emission; `clear` also removes the particles alive now.
    void Stop(bool clear = false);
    /// Emits `count` particles now, playing or not.
    void Emit(int count);
    /// Emits `count` particles now as if the system stood at `origin` turned by `rotation`, marked with
    /// `tag`: one system can hold the bursts of many emitters of one kind (a pool's copies) and draw them.
    void EmitBurst(int count, Vec3 origin, Quat rotation, uint32_t tag);
    /// Removes the particles alive now that carry `tag` (at once for every reader; the memory is swept
    /// with the next update or read, so ending many emitters' bursts costs no walk each).
    void ClearTagged(uint32_t tag);
    /// Whether bursts are made as sprites now: something draws the frames.
    bool Drawn() const { return Seen(); }
    void Clear();
    bool IsEmitting() const { return emitting_; }
    /// Emitting, or particles still alive.
    bool IsPlaying() const { return emitting_ || ParticleCount() > 0; }
    /// Alive now, seen or not.
    int ParticleCount() const {
        SweepCleared();
        return static_cast<int>(particles_.size() + unseenDeaths_.size());
    }
    /// The sprites alive now: those emitted while something drew the frames.
    const std::vector<Particle>& Particles() const {
        SweepCleared();
        return particles_;
    }
    Rgba ColorAt(const Particle& p) const;
    /// The size now: startSize's variation times sizeOverLife at the particle's normalised age, read from
    /// the curve sampled at 64 points (checked against the curve once a frame), so each sprite of a frame
    /// costs a lookup instead of a search of the keys.
    float SizeAt(const Particle& p) const;

    /// Moves the object to the scene root (keeping its world placement), so it survives its parent; it
    /// finishes its cycle (a loop stops looping) and destroys its object when the last particle dies.
    void Detach();
    bool Detached() const { return detached_; }

    ~ParticleSystem() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    /// The system's own numbers: they only place sprites, so a small inline generator (PCG32).
    class Draws {
    public:
        void Seed(uint64_t seed) {
            state_ = 0;
            Bits();
            state_ += seed;
            Bits();
        }
        uint32_t Bits() {
            const uint64_t old = state_;
            state_ = old * 6364136223846793005ull + 1442695040888963407ull;
            const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
            const auto rot = static_cast<uint32_t>(old >> 59u);
            return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
        }

    private:
        uint64_t state_ = 0;
    };

    void EmitFrom(int count, Vec3 origin, Quat rotation, uint32_t tag);
    struct Burst {
        Vec3 origin, right, up, forward;  // the emitter's place and axes
        float cosMax, spread;
        uint32_t tag, showing;
    };
    void Spawn(const Burst& burst);
    bool Seen() const;
    bool Cleared(const Particle& p) const { return p.tag != 0 && p.showing != showings_[p.tag]; }
    void SweepCleared() const {
        if (cleared_) SweepNow();
    }
    void SweepNow() const;
    void AgeUnseen(float dt);

    static constexpr int kSizeSamples = 64;
    void SampleSizes() const;
    mutable float sizes_[kSizeSamples + 1] = {};
    mutable std::vector<Keyframe> sampledKeys_;
    mutable uint64_t sizesCheckedFrame_ = ~0ull;
    mutable bool sizesSampled_ = false;

    // Mutable: reading the particles sweeps out those of ended showings.
    mutable std::vector<Particle> particles_;
    // The current showing of each tag; a particle of an earlier one has been cleared.
    std::vector<uint32_t> showings_;
    mutable bool cleared_ = false;
    // Unseen particles: when each dies on unseenClock_, the seconds of updates since the first of them.
    struct Unseen {
        float death;
        uint32_t tag;
    };
    std::vector<Unseen> unseenDeaths_;
    float unseenClock_ = 0;
    float nextUnseenDeath_ = 0;
    Draws rng_;
    bool seeded_ = false;  // at its first enabling
    float cycleTime_ = 0;
    float emitDebt_ = 0;
    bool emitting_ = false;
    bool detached_ = false;
    friend class RenderSystem;
    RenderSystem* renderSystem_ = nullptr;  // while registered
    uint32_t renderSlot_ = 0;               // where it stood in its list (a hint)
};

}  // namespace kv
