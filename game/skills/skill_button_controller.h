#pragma once
// SkillButtonController: the on-screen skill button. Shows the held skill's icon and uses left, fires it
// on a press or a double tap, and empties itself when the skill is spent. The only caller of skills.

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

class PlayerInputHandler;
class SkillData;
class SkillUser;

class SkillButtonController : public kv::Component {
    KV_COMPONENT(SkillButtonController)
public:
    static void Describe(kv::Schema<SkillButtonController>& s);

    /// Makes `newSkill` the held skill (its uses left as the skill user reset them) and pops the button in.
    void ChangeSkill(SkillData& newSkill);
    /// Uses the held skill once; does nothing while none is held.
    void OnSkillUsed();

    SkillData* CurrentSkill() const { return currentSkillData.Get(); }

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    void EnableButton();
    void DisableButton();
    void ChangeSkillCount();
    kv::UiImage* Background() const;

    std::string emptySkillSprite;
    kv::Ref<kv::UiImage> image;
    kv::Ref<kv::SceneObject> skillCountObject;
    kv::Ref<kv::UiText> skillCountText;
    kv::Ref<kv::UiButton> button;
    kv::Ref<PlayerInputHandler> _playerInputHandler;
    kv::Ref<SkillData> currentSkillData;
    std::function<void()> currentSkillAction;
    kv::Ref<SkillUser> skillUser;
};
