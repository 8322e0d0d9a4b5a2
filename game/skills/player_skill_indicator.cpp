/*
 * Flashes the icon of a skill the player has just picked. While enabled, the component listens to
 * the skill user's pick event; each pick starts its own routine, which waits briefly, fades the
 * icon in and out, and slides this object from its starting place at the same time.
 */
#include "game/skills/player_skill_indicator.h"

#include "engine/tween/tween_service.h"
#include "game/skills/skill_data.h"
#include "game/skills/skill_user.h"

void PlayerSkillIndicator::Describe(kv::Schema<PlayerSkillIndicator>& s) {
    s.Field("skillUser", &PlayerSkillIndicator::skillUser);
    s.Field("image", &PlayerSkillIndicator::image);
    s.Field("transparent", &PlayerSkillIndicator::transparent);
}

void PlayerSkillIndicator::OnStart() {
    const kv::Vec3 p = Place().LocalPosition();
    defaultPosition = {p.x, p.y};
}

void PlayerSkillIndicator::OnEnable() {
    if (skillUser) skillUser->OnSkillPicked.Subscribe(this, &PlayerSkillIndicator::OnSkillPicked);
}

// Mirrors OnEnable, so turning the object off and on again does not leave two subscriptions.
void PlayerSkillIndicator::OnDisable() {
    if (skillUser) skillUser->OnSkillPicked.Unsubscribe(this, &PlayerSkillIndicator::OnSkillPicked);
}

void PlayerSkillIndicator::OnSkillPicked(SkillData& obj) { StartRoutine(ImageRoutine(&obj)); }

// The skill is taken by value because the routine outlives the call that started it.
kv::Routine PlayerSkillIndicator::ImageRoutine(kv::Ref<SkillData> obj) {
    co_await kv::WaitSeconds{0.2};
    // Checked after the wait, since either object may have gone in the meantime.
    if (!image || !obj) co_return;
    kv::UiImage* img = image.Get();
    img->SetEnabled(true);
    img->sprite = obj->Sprite();
    kv::Ref<kv::UiImage> target(img);
    auto get = [target] { return target ? target->color : kv::Rgba{}; };
    auto set = [target](kv::Rgba c) {
        if (target) target->color = c;
    };
    img->color = transparent;
    // From transparent whatever an earlier flash is writing meanwhile.
    const kv::Rgba from = transparent;
    // Fades in for 0.5 s, then out for 1.5 s, 2 s in all. The setter tests its reference on each
    // call because the image can be removed while the tween runs.
    kv::Sequence flash = kv::Tweens::Sequence();
    flash.Append(kv::Tweens::To([from] { return from; }, set, kv::Rgba{1, 1, 1, 1}, 0.5f));
    flash.Append(kv::Tweens::To(get, set, transparent, 1.5f));
    flash.SetLink(img->Owner());
    const kv::Vec3 start{defaultPosition.x, defaultPosition.y, 0};
    kv::Ref<kv::SceneObject> self(&Owner());
    self->Place().SetLocalPosition(start);
    // The end point is a fixed local position, not an offset: from (0, -2, 0) the object moves to
    // (0, 1, 0), three units up. It arrives after 1 s, while the icon is still fading out.
    kv::Tweens::To([start] { return start; },
                   [self](kv::Vec3 v) {
                       if (self) self->Place().SetLocalPosition(v);
                   },
                   kv::Vec3{0, 1, 0}, 1.0f)
        .SetLink(Owner());
}
