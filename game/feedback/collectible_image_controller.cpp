/*
 * Copies the sprite of the pickup's skill into the image once, at start rather than creation, so
 * the skill can be assigned in between. A missing image, pickup or skill leaves the image
 * unchanged.
 */
#include "game/feedback/collectible_image_controller.h"

#include "engine/core/scene_object.h"
#include "game/skills/skill_collectible.h"

namespace GameCore {

void CollectibleImageController::Describe(kv::Schema<CollectibleImageController>& s) {
    s.Field("image", &CollectibleImageController::image);
}

void CollectibleImageController::OnCreate() { _skillCollectible = Owner().GetComponent<SkillCollectible>(); }

void CollectibleImageController::OnStart() {
    if (!image || !_skillCollectible) return;
    if (SkillData* data = _skillCollectible->Data()) image->sprite = data->Sprite();
}

}  // namespace GameCore
