/*
 * Hands the feedback component classes to kv::TypeRegistry in one call, each as a template
 * argument, so the list is fixed at compile time. The includes supply the class definitions: a
 * type added to the list needs its header above too.
 */
#include "game/feedback/ship_card.h"
#include "game/feedback/register.h"
#include "engine/core/placement.h"

#include "engine/core/type_registry.h"
#include "game/feedback/audio_randomizer.h"
#include "game/feedback/billboard.h"
#include "game/feedback/button_sound.h"
#include "game/feedback/collectible_image_controller.h"
#include "game/feedback/cannon_ball_test.h"
#include "game/feedback/damage_floating_text.h"
#include "game/feedback/damage_shaker.h"
#include "game/feedback/death_sound.h"
#include "game/feedback/enemy_indicator_controller.h"
#include "game/feedback/explosion_particle_pool.h"
#include "game/feedback/haptic_controller.h"
#include "game/feedback/heal_floating_text.h"
#include "game/feedback/health_bar.h"
#include "game/feedback/hint_see_through.h"
#include "game/feedback/level_indicator.h"
#include "game/feedback/particle.h"
#include "game/libraries/floating_text/floating_canvas.h"
#include "game/libraries/floating_text/floating_text_manager.h"
#include "game/libraries/floating_text/text_pool.h"

// Nothing here remembers an earlier call, so a second one passes the whole list to the registry
// again.
void RegisterFeedbackTypes() {
    using kv::TypeRegistry;
    TypeRegistry::Register<GameCore::ShipCard>();
    // These three come from the library folder and its own namespace; they are registered here so
    // that one call covers them and the components that sit beside this function.
    TypeRegistry::Register<FloatingText::FloatingCanvas>();
    TypeRegistry::Register<FloatingText::TextPool>();
    TypeRegistry::Register<FloatingText::FloatingTextManager>();
    // A name without a qualifier is a class declared at global scope. This function stands outside
    // GameCore, so types from that namespace must be written with it.
    TypeRegistry::Register<DamageFloatingText>();
    TypeRegistry::Register<HealFloatingText>();
    TypeRegistry::Register<GameCore::Combat::UI::HealthBar>();
    TypeRegistry::Register<EnemyIndicatorController>();
    TypeRegistry::Register<GameCore::FX::DamageShaker>();
    TypeRegistry::Register<GameCore::FX::DeathSound>();
    TypeRegistry::Register<HapticController>();
    TypeRegistry::Register<GameCore::AudioRandomizer>();
    TypeRegistry::Register<GameCore::ButtonSound>();
    TypeRegistry::Register<GameCore::Billboard>();
    TypeRegistry::Register<GameCore::LevelIndicator>();
    TypeRegistry::Register<GameCore::HintSeeThrough>();
    TypeRegistry::Register<Particle>();
    TypeRegistry::Register<GameCore::Pools::ExplosionParticlePool>();
    TypeRegistry::Register<GameCore::CannonBallTest>();
    TypeRegistry::Register<GameCore::CollectibleImageController>();
}
