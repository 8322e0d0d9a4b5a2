#include "engine/render/particle_system.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/render/render_system.h"

namespace kv {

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

void ParticleSystem::Play() {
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
}

bool ParticleSystem::Seen() const { return renderSystem_ ? renderSystem_->Draws() : RenderSystem::CurrentDraws(); }

void ParticleSystem::Emit(int count) {
    count = std::min(count, maxParticles - ParticleCount());
    if (count <= 0) return;
    if (!Seen()) {
        if (unseenDeaths_.empty()) {
            unseenClock_ = 0;
            nextUnseenDeath_ = std::numeric_limits<float>::infinity();
        }
        const float low = 1 - randomness, spread = 2 * randomness;
        for (int i = 0; i < count; ++i) {
            const float life = std::max(0.01f, lifetime * (low + spread * rng_.Unit()));
            unseenDeaths_.push_back(unseenClock_ + life);
            nextUnseenDeath_ = std::min(nextUnseenDeath_, unseenClock_ + life);
        }
        return;
    }
    // What is the same for every particle of a burst is worked out once for it.
    const Placement& place = Place();
    const Vec3 origin = place.Position();
    const Quat rotation = place.Rotation();
    const float maxAngle = std::clamp(coneAngle, 0.0f, 180.0f) * Mathf::Deg2Rad;
    const float cosMax = std::cos(maxAngle);
    const float spread = 2 * randomness;
    for (int i = 0; i < count; ++i) Spawn(origin, rotation, cosMax, spread);
}

void ParticleSystem::AgeUnseen(float dt) {
    unseenClock_ += dt;
    if (unseenClock_ < nextUnseenDeath_) return;
    const float now = unseenClock_;
    std::erase_if(unseenDeaths_, [now](float death) { return death <= now; });
    nextUnseenDeath_ = std::numeric_limits<float>::infinity();
    for (float death : unseenDeaths_) nextUnseenDeath_ = std::min(nextUnseenDeath_, death);
}

void ParticleSystem::Spawn(Vec3 origin, Quat rotation, float cosMax, float spread) {
    // v * (1 + randomness * u), u uniform in [-1, 1).
    auto vary = [&](float v) { return v * (1 - randomness + spread * rng_.Unit()); };
    // A direction within the cone about the object's up, uniform over the cap of the sphere: the height
    // uniform over the cap, the turn about the axis from a point of the unit disc (no sine or cosine).
    const float cosTheta = cosMax + (1 - cosMax) * rng_.Unit();
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    float dx, dz, dd;
    do {
        dx = rng_.Signed();
        dz = rng_.Signed();
        dd = dx * dx + dz * dz;
    } while (dd > 1 || dd < 1e-6f);
    const float toRim = sinTheta / std::sqrt(dd);
    const Vec3 local{dx * toRim, cosTheta, dz * toRim};
    // A start point uniform inside the ball of shapeRadius.
    Vec3 offset;
    do {
        offset = {rng_.Signed(), rng_.Signed(), rng_.Signed()};
    } while (offset.SqrLength() > 1);
    Particle& p = particles_.emplace_back();
    p.position = origin + offset * shapeRadius;
    p.velocity = rotation * local * vary(startSpeed);
    p.lifetime = std::max(0.01f, vary(lifetime));
    p.size = std::max(0.0f, vary(startSize));
}

Rgba ParticleSystem::ColorAt(const Particle& p) const { return Rgba::Lerp(startColor, endColor, p.age / p.lifetime); }

float ParticleSystem::SizeAt(const Particle& p) const { return p.size * sizeOverLife.Evaluate(p.age / p.lifetime); }

void ParticleSystem::Detach() {
    if (detached_) return;
    detached_ = true;
    loop = false;
    Place().SetParent(nullptr, true);
}

ParticleSystem::~ParticleSystem() { RenderSystem::Leave(*this); }

void ParticleSystem::OnEnable() {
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
    const float dt = Time::DeltaTime();
    if (dt > 0) {
        const float keep = std::max(0.0f, 1 - drag * dt);
        for (Particle& p : particles_) {
            p.age += dt;
            p.velocity.y -= gravity * dt;
            p.velocity *= keep;
            p.position += p.velocity * dt;
        }
        std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
        if (!unseenDeaths_.empty()) AgeUnseen(dt);
        if (emitting_) {
            cycleTime_ += dt;
            emitDebt_ += rateOverTime * dt;
            const int n = static_cast<int>(emitDebt_);
            emitDebt_ -= static_cast<float>(n);
            Emit(n);
            if (cycleTime_ >= duration) {
                if (loop) {
                    cycleTime_ = 0;
                    Emit(burstCount);
                } else {
                    emitting_ = false;
                }
            }
        }
    }
    if (detached_ && !IsPlaying()) Destroy(Owner());
}

}  // namespace kv
