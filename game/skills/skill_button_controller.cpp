/*
 * Ties the player's presses to the held skill and mirrors its state on screen. A pick raised by
 * the SkillUser reaches ChangeSkill, which stores the skill data with an action to run and shows
 * the button. A click or a double tap reaches OnSkillUsed, which counts the use, runs the action
 * and empties the button once the skill is spent. currentSkillData is the shared state: while it
 * is null, presses do nothing.
 */
#include "game/skills/skill_button_controller.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/tween/tween_service.h"
#include "game/player/player_input_handler.h"
#include "game/skills/skill_data.h"
#include "game/skills/skill_user.h"

void SkillButtonController::Describe(kv::Schema<SkillButtonController>& s) {
    s.Field("emptySkillSprite", &SkillButtonController::emptySkillSprite);
    s.Field("image", &SkillButtonController::image);
    s.Field("skillCountObject", &SkillButtonController::skillCountObject);
    s.Field("skillCountText", &SkillButtonController::skillCountText);
    s.Field("button", &SkillButtonController::button);
}

// OnEnable subscribes to what is found here, so this has to run first.
void SkillButtonController::OnCreate() {
    skillUser = kv::FindFirst<SkillUser>();
    _playerInputHandler = kv::FindFirst<PlayerInputHandler>();
    if (!skillUser) kv::Log::Warning(DebugName() + ": no SkillUser in the scene; the button stays empty");
}

void SkillButtonController::OnEnable() {
    if (skillUser) skillUser->OnSkillPicked.Subscribe(this, &SkillButtonController::ChangeSkill);
    if (button) button->onClick.Subscribe(this, &SkillButtonController::OnSkillUsed);
    if (_playerInputHandler) _playerInputHandler->OnDoubleClicked.Subscribe(this, &SkillButtonController::OnSkillUsed);
}

void SkillButtonController::OnDisable() {
    if (skillUser) skillUser->OnSkillPicked.Unsubscribe(this, &SkillButtonController::ChangeSkill);
    if (button) button->onClick.Unsubscribe(this, &SkillButtonController::OnSkillUsed);
    if (_playerInputHandler) {
        _playerInputHandler->OnDoubleClicked.Unsubscribe(this, &SkillButtonController::OnSkillUsed);
    }
}

void SkillButtonController::OnStart() {
    // A skill picked before this runs keeps the button enabled.
    if (!currentSkillData) DisableButton();
    ChangeSkillCount();
}

// Null whenever there is no button, so a caller that gets an image may read the button's colours.
kv::UiImage* SkillButtonController::Background() const {
    if (!button) return nullptr;
    return button->targetImage ? button->targetImage.Get() : button->Owner().GetComponent<kv::UiImage>();
}

void SkillButtonController::DisableButton() {
    if (button) button->SetEnabled(false);
    if (image) image->raycastTarget = false;
    if (skillCountObject) skillCountObject->SetActive(false);
    if (kv::UiImage* bg = Background()) bg->color = button->disabledColor;
}

void SkillButtonController::EnableButton() {
    if (button) button->SetEnabled(true);
    if (image) image->raycastTarget = true;
    if (skillCountObject) skillCountObject->SetActive(true);
    if (button) {
        kv::Placement& p = button->Place();
        // Shrunk to nothing before the tween starts, so that the button visibly grows from 0 to 1.
        p.SetLocalScale(kv::Vec3::Zero());
        kv::Tweens::Scale(p, 1.0f, 0.5f).SetEase(kv::Ease::InExpo).SetLink(button->Owner());
    }
    if (kv::UiImage* bg = Background()) bg->color = button->normalColor;
}

void SkillButtonController::ChangeSkillCount() {
    if (!skillCountText) return;
    SkillBehaviour* skill = currentSkillData ? currentSkillData->Skill() : nullptr;
    skillCountText->SetText(skill ? std::to_string(skill->GetRemainingRepeatRate()) : std::string());
}

// Replaces a skill that is still held. The count is written last because ChangeSkillCount reads
// currentSkillData.
void SkillButtonController::ChangeSkill(SkillData& newSkill) {
    EnableButton();
    currentSkillData = &newSkill;
    if (image) image->sprite = newSkill.Sprite();
    kv::Ref<SkillBehaviour> skill(newSkill.Skill());
    // Bound to the asset itself, so the kind's own UseSkill runs; an asset gone by then does nothing.
    currentSkillAction = [skill] {
        if (skill) skill->UseSkill();
    };
    ChangeSkillCount();
}

void SkillButtonController::OnSkillUsed() {
    if (!currentSkillData) return;
    SkillBehaviour* skill = currentSkillData->Skill();
    if (!skill) return;
    // Counted before the skill runs. With the base class's counting and a repeatRate of 3, three
    // uses show 2, 1 and 0; after the third, both numbers are 3 and the button empties.
    skill->OnSkillUsed();
    if (currentSkillAction) currentSkillAction();
    ChangeSkillCount();
    if (skill->CheckIfDied()) {
        DisableButton();
        if (image) image->sprite = emptySkillSprite;
        currentSkillData = nullptr;
    }
}
