/*
 * Simulates particles on the CPU. Play, Emit and EmitBurst lead to EmitFrom, which caps the count
 * and either spawns real particles or, while no frames are drawn, records just their times of
 * death. OnUpdate ages and moves the living, removes the expired, then emits by rate and cycle.
 * ColorAt and SizeAt work out a particle's look from its age. OnEnable seeds the random stream
 * before the first burst, and OnDisable discards whatever is left.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/render/render_system.h"

namespace kv {

namespace {

/// Points uniform in the unit ball and round the unit circle, made once: a burst picks from them instead
/// of sampling each particle's shape afresh (a thousand of each is more than any burst shows).
struct Shapes {
    // Must stay a power of two no larger than 1024: Spawn picks entries by masking ten random bits
    // with kCount - 1.
    static constexpr uint32_t kCount = 1024;
    Vec3 ball[kCount];
    Vec2 circle[kCount];
};

Shapes MakeShapes() {
    Shapes s;
    // A fixed seed, so the table is the same in every run and takes nothing from a system's own
    // stream.
    Rng rng(0x5eed);
    for (Vec3& p : s.ball) p = rng.InsideUnitSphere();
    for (uint32_t i = 0; i < Shapes::kCount; ++i) {
        const float phi = (static_cast<float>(i) + 0.5f) * (2 * Mathf::PI / static_cast<float>(Shapes::kCount));
        s.circle[i] = {std::cos(phi), std::sin(phi)};
    }
    return s;
}

const Shapes& TheShapes() {
    static const Shapes shapes = MakeShapes();
    return shapes;
}

}  // namespace

// Each system draws from its own stream, so effects never shift the game's shared random sequence.
ParticleSystem::ParticleSystem() : sizeOverLife(Curve::Constant(1)) {}

void ParticleSystem::Describe(Schema<ParticleSystem>& s) {
    s.Field("playOnEnable", &ParticleSystem::playOnEnable);
    s.Field("loop", &ParticleSystem::loop);
    s.Field("duration", &ParticleSystem::duration, InRange(0, 3600));
    s.Field("burstCount", &ParticleSystem::burstCount, InRange(0, 10000));
    s.Field("rateOverTime", &ParticleSystem::rateOverTime, InRange(0, 10000));
    s.Field("lifetime", &ParticleSystem::lifetime, InRange(0, 600));
    s.Field("startSpeed", &ParticleSystem::startSpeed);
    s.Field("startSize", &ParticleSystem::startSize);
    s.Field("randomness", &ParticleSystem::randomness);
    s.Field("sizeOverLife", &ParticleSystem::sizeOverLife);
    s.Field("startColor", &ParticleSystem::startColor);
    s.Field("endColor", &ParticleSystem::endColor);
    s.Field("gravity", &ParticleSystem::gravity);
    s.Field("drag", &ParticleSystem::drag);
    s.Field("coneAngle", &ParticleSystem::coneAngle);
    s.Field("shapeRadius", &ParticleSystem::shapeRadius);
    s.Field("maxParticles", &ParticleSystem::maxParticles, InRange(0, 100000));
    s.Field("additive", &ParticleSystem::additive);
}

// Restarts the cycle and fires the opening burst; particles already in flight stay and count
// towards the cap.
void ParticleSystem::Play() {
    SetPassIdle(false);
    emitting_ = true;
    cycleTime_ = 0;
    emitDebt_ = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    particles_.clear();
    unseenDeaths_.clear();
    cleared_ = false;
}

// A system that has not joined a render system asks the current one instead.
bool ParticleSystem::Seen() const { return renderSystem_ ? renderSystem_->Draws() : RenderSystem::CurrentDraws(); }

void ParticleSystem::Emit(int count) {
    // Leaves before the placement is read when nothing would be emitted, as on the many updates
    // where the rate yields no whole particle.
    if (std::min(count, maxParticles - ParticleCount()) <= 0) return;
    const Placement& place = Place();
    EmitFrom(count, place.Position(), place.Rotation(), 0);
}

void ParticleSystem::EmitBurst(int count, Vec3 origin, Quat rotation, uint32_t tag) {
    EmitFrom(count, origin, rotation, tag);
}

// Each particle carries its tag's count from when it was spawned, so raising the count sets the
// older ones apart from any emitted later under the same tag. They stay in the list until a sweep
// or the next update that advances time; unseen ones go at once. Tag 0, used by Emit, cannot be
// cleared this way.
void ParticleSystem::ClearTagged(uint32_t tag) {
    if (tag == 0 || tag >= showings_.size()) return;
    ++showings_[tag];
    cleared_ = true;
    if (!unseenDeaths_.empty()) {
        std::erase_if(unseenDeaths_, [tag](const Unseen& u) { return u.tag == tag; });
    }
}

void ParticleSystem::SweepNow() const {
    std::erase_if(particles_, [this](const Particle& p) { return Cleared(p); });
    cleared_ = false;
}

void ParticleSystem::EmitFrom(int count, Vec3 origin, Quat rotation, uint32_t tag) {
    // A burst is cut to the room left: with a cap of 100 and 95 counted, a request for 20 gives 5.
    count = std::min(count, maxParticles - ParticleCount());
    if (count <= 0) return;
    SetPassIdle(false);
    // New tags start at count 0; this must precede the read of showings_[tag] below.
    if (tag >= showings_.size()) showings_.resize(tag + 1, 0);
    if (!Seen()) {
        if (unseenDeaths_.empty()) {
            // With nobody waiting, the clock can restart at zero, which keeps its float steps fine
            // over a long run.
            unseenClock_ = 0;
            nextUnseenDeath_ = std::numeric_limits<float>::infinity();
        }
        const float low = 1 - randomness, spread = 2 * randomness;
        for (int i = 0; i < count; ++i) {
            const float u = static_cast<float>(rng_.Bits() >> 8) * (1.0f / 16777216.0f);
            // With lifetime 2 and randomness 0.25, low is 0.75 and spread 0.5, so lives fall
            // between 1.5 and 2.5 seconds.
            const float death = unseenClock_ + std::max(0.01f, lifetime * (low + spread * u));
            unseenDeaths_.push_back({death, tag});
            nextUnseenDeath_ = std::min(nextUnseenDeath_, death);
        }
        return;
    }
    // What is the same for every particle of a burst is worked out once for it.
    const float maxAngle = std::clamp(coneAngle, 0.0f, 180.0f) * Mathf::Deg2Rad;
    // The angle is measured from the emitter's up axis to the cone's side: 0 gives cosine 1, a
    // straight jet, and 180 gives -1, every direction.
    const float cosMax = std::cos(maxAngle);
    const float spread = 2 * randomness;
    // The emitter's axes, turned once for the burst: a direction's parts along them make its velocity.
    const Burst burst{origin, rotation * Vec3{1, 0, 0}, rotation * Vec3{0, 1, 0}, rotation * Vec3{0, 0, 1},
                      cosMax,  spread,
                      tag,     showings_[tag]};
    for (int i = 0; i < count; ++i) Spawn(burst);
}

// Until the earliest death is due this costs one addition and one comparison. After a sweep the
// earliest is found again, and stays infinite when the list is empty.
void ParticleSystem::AgeUnseen(float dt) {
    unseenClock_ += dt;
    if (unseenClock_ < nextUnseenDeath_) return;
    const float now = unseenClock_;
    std::erase_if(unseenDeaths_, [now](const Unseen& u) { return u.death <= now; });
    nextUnseenDeath_ = std::numeric_limits<float>::infinity();
    for (const Unseen& u : unseenDeaths_) nextUnseenDeath_ = std::min(nextUnseenDeath_, u.death);
}

void ParticleSystem::Spawn(const Burst& burst) {
    const Shapes& shapes = TheShapes();
    // Two steps of the stream a particle: ten bits each pick its start in the ball and its turn about the
    // axis, twelve its height in the cone's cap (uniform over the cap's area), ten each vary its speed,
    // lifetime and size by v * (1 + randomness * u), u uniform in [-1, 1).
    const uint32_t a = rng_.Bits();
    const uint32_t b = rng_.Bits();
    const Vec3 offset = shapes.ball[a & (Shapes::kCount - 1)];
    const Vec2 turn = shapes.circle[(a >> 10) & (Shapes::kCount - 1)];
    // With a cone angle of 60 degrees cosMax is 0.5; a draw of 2048 out of 4096 gives 0.75,
    // halfway up the cap.
    const float cosTheta = burst.cosMax + (1 - burst.cosMax) * (static_cast<float>(a >> 20) * (1.0f / 4096.0f));
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const float low = 1 - randomness;
    auto vary = [&](float v, uint32_t bits) {
        // At randomness 0.2, bits of 0 give 0.8 times v and bits of 512 give v itself.
        return v * (low + burst.spread * (static_cast<float>(bits & 1023u) * (1.0f / 1024.0f)));
    };
    // Speed, lifetime and size read separate groups of ten bits from b, so one does not follow
    // from another.
    const float speed = vary(startSpeed, b);
    const float side = sinTheta * speed, along = cosTheta * speed;
    Particle& p = particles_.emplace_back();
    p.position = burst.origin + offset * shapeRadius;
    p.velocity = burst.right * (turn.x * side) + burst.up * along + burst.forward * (turn.y * side);
    // The lower limit keeps the age divided by lifetime in ColorAt and SizeAt from dividing by
    // zero.
    p.lifetime = std::max(0.01f, vary(lifetime, b >> 10));
    p.size = std::max(0.0f, vary(startSize, b >> 20));
    p.tag = burst.tag;
    p.showing = burst.showing;
}

Rgba ParticleSystem::ColorAt(const Particle& p) const { return Rgba::Lerp(startColor, endColor, p.age / p.lifetime); }

namespace {

// Compares exactly on purpose: the slightest edit to a key must cause the curve to be sampled
// again.
bool SameKeys(const std::vector<Keyframe>& a, const std::vector<Keyframe>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].time != b[i].time || a[i].value != b[i].value || a[i].inTangent != b[i].inTangent ||
            a[i].outTangent != b[i].outTangent) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Fills kSizeSamples + 1 entries, both ends of the life included, and keeps the keys they came
// from for SizeAt to compare.
void ParticleSystem::SampleSizes() const {
    sampledKeys_ = sizeOverLife.Keys();
    for (int i = 0; i <= kSizeSamples; ++i) {
        sizes_[i] = sizeOverLife.Evaluate(static_cast<float>(i) / static_cast<float>(kSizeSamples));
    }
    sizesSampled_ = true;
}

float ParticleSystem::SizeAt(const Particle& p) const {
    const uint64_t frame = Time::FrameCount();
    // The keys are compared once a frame, not once a particle; a curve edited after that shows
    // from the next frame.
    if (frame != sizesCheckedFrame_) {
        if (!sizesSampled_ || !SameKeys(sampledKeys_, sizeOverLife.Keys())) SampleSizes();
        sizesCheckedFrame_ = frame;
    }
    const float x = std::clamp(p.age / p.lifetime, 0.0f, 1.0f) * static_cast<float>(kSizeSamples);
    // At the very end of life x equals kSizeSamples; the limit keeps i + 1 inside the table, with
    // f then 1.
    const int i = std::min(static_cast<int>(x), kSizeSamples - 1);
    const float f = x - static_cast<float>(i);
    // An x of 2.25 lies a quarter of the way from entry 2 to entry 3.
    return p.size * (sizes_[i] + (sizes_[i + 1] - sizes_[i]) * f);
}

void ParticleSystem::Detach() {
    if (detached_) return;
    SetPassIdle(false);
    detached_ = true;
    // A looping system would go on emitting and its object would not come to be destroyed in
    // OnUpdate.
    loop = false;
    Place().SetParent(nullptr, true);
}

ParticleSystem::~ParticleSystem() { RenderSystem::Leave(*this); }

void ParticleSystem::OnEnable() {
    // Seeded once, so enabling the system again continues its stream instead of repeating it.
    if (!seeded_) {
        rng_.Seed(Runtime::Current().GetService<RenderSystem>().NextParticleSeed());
        seeded_ = true;
    }
    RenderSystem::Join(*this);
    if (playOnEnable) Play();
}

void ParticleSystem::OnDisable() {
    RenderSystem::Leave(*this);
    emitting_ = false;
    Clear();
}

void ParticleSystem::OnUpdate() {
    // Most systems wait idle on their objects (a ship's sinking smoke, its level-up sparks).
    // Idle, it sits out the updates until Play, an emission or Detach wakes it: nothing else ends idleness.
    if (!emitting_ && particles_.empty() && unseenDeaths_.empty() && !detached_) {
        SetPassIdle(true);
        return;
    }
    const float dt = Time::DeltaTime();
    if (dt > 0) {
        // Drag 2 over a step of 0.1 keeps 0.8 of the velocity; the floor at zero stops a long step
        // from reversing it.
        const float keep = std::max(0.0f, 1 - drag * dt);
        for (Particle& p : particles_) {
            p.age += dt;
            // Velocity changes before position, so gravity and drag already act on this step's
            // movement.
            p.velocity.y -= gravity * dt;
            p.velocity *= keep;
            p.position += p.velocity * dt;
        }
        std::erase_if(particles_, [this](const Particle& p) { return p.age >= p.lifetime || Cleared(p); });
        cleared_ = false;
        if (!unseenDeaths_.empty()) AgeUnseen(dt);
        if (emitting_) {
            cycleTime_ += dt;
            // Fractions carry over: at 30 a second and steps of 0.05, the first step owes 1.5 and
            // emits 1, the next owes 2 and emits 2. Emission follows the movement above, so
            // newcomers start at age zero where they were spawned.
            emitDebt_ += rateOverTime * dt;
            const int n = static_cast<int>(emitDebt_);
            emitDebt_ -= static_cast<float>(n);
            Emit(n);
            if (cycleTime_ >= duration) {
                if (loop) {
                    // With a duration of 0 this repeats the burst on every update that advances
                    // time.
                    cycleTime_ = 0;
                    Emit(burstCount);
                } else {
                    emitting_ = false;
                }
            }
        }
    }
    // Stands outside the time check, so a detached system can also finish while time is paused.
    if (detached_ && !IsPlaying()) Destroy(Owner());
}

}  // namespace kv
