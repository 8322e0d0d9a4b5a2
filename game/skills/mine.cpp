/*
 * Hides the explosion effect at start, then waits for a collider whose object has an EnemyHealth.
 * That enemy takes the damage, and Explode marks the mine spent, shows and sounds the effect, and
 * destroys the mine.
 */
#include "game/skills/mine.h"

#include "engine/core/field_error.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "game/ai/enemy_health.h"
#include "game/libraries/utilities/effect_sound.h"

void Mine::Describe(kv::Schema<Mine>& s) {
    s.Field("damage", &Mine::damage);
    s.Field("particle", &Mine::particle);
}

void Mine::OnStart() {
    if (particle) particle->Owner().SetActive(false);
}

void Mine::OnTriggerEnter(kv::Collider& other) {
    if (exploded) return;
    auto* enemy = other.Owner().GetComponent<EnemyHealth>();
    if (!enemy) return;
    enemy->TakeDamage(static_cast<float>(damage));
    Explode();
}

void Mine::Explode() {
    // Two enemies can enter in the same step; the mine is spent on the first.
    exploded = true;
    if (particle) {
        particle->Owner().SetActive(true);
        // Detached before the mine's object is destroyed, so that the effect is not removed along
        // with it.
        particle->Detach();
        GameCore::PlayEffectSound(*particle);
    }
    kv::Destroy(Owner());
}

void Mine::Validate() const { kv::RequireNotNegative("damage", damage); }
