/*
 * Plays one tween sequence per level-up on a single reused label: it is placed over the player's
 * ship, moved up, faded out and then deactivated. OnCreate finds the player and the camera and
 * keeps the label's authored colour; each run restores that colour, because the fade of the run
 * before has lowered its alpha.
 */
#include "game/progression/level_up_floating_text.h"
#include "engine/core/placement.h"

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/canvas.h"
#include "game/libraries/utilities/screen_point.h"

using QuenlowGames::Utils::ScreenPoint;

void LevelUpFloatingText::OnCreate() {
    _playerExperienceUser = kv::FindFirst<PlayerExperienceUser>();
    if (_playerExperienceUser) playerPlacement = &_playerExperienceUser->Place();
    mainCamera = kv::Camera::Main();
    if (levelUpText) authoredColor_ = levelUpText->color;
}

void LevelUpFloatingText::OnEnable() {
    if (_playerExperienceUser) _playerExperienceUser->OnLevelUp.Subscribe(this, &LevelUpFloatingText::OnLevelUp);
}

void LevelUpFloatingText::OnDisable() {
    if (_playerExperienceUser) _playerExperienceUser->OnLevelUp.Unsubscribe(this, &LevelUpFloatingText::OnLevelUp);
}

void LevelUpFloatingText::OnLevelUp(int) {
    kv::UiText* label = levelUpText.Get();
    kv::UiRect* rect = label ? label->Rect() : nullptr;
    if (!rect || !_playerExperienceUser) return;
    // Looks the camera up again when the kept reference is empty, for example because there was
    // none at creation.
    if (!mainCamera) mainCamera = kv::Camera::Main();
    // A second level-up while the first label still rises starts it again, fully visible.
    if (running_.IsActive()) running_.Kill();
    label->Owner().SetActive(true);
    label->color = authoredColor_;
    const kv::Vec3 s = mainCamera ? mainCamera->WorldToScreen(_playerExperienceUser->Place().Position()) : kv::Vec3{};
    const kv::Vec2 start{s.x, s.y};
    ScreenPoint::Place(*rect, start);
    const kv::Canvas* canvas = rect->GetCanvas();
    // kRise is in interface units and the positions are in screen pixels: at a scale factor of 2
    // the label rises 250 * 2 = 500 pixels.
    const float k = canvas ? canvas->ScaleFactor() : 1.0f;
    kv::SceneObject* labelObject = &label->Owner();
    running_ = kv::Tweens::Sequence();
    running_.Append(kv::Tweens::To([rect] { return ScreenPoint::Of(*rect); },
                                   [rect](kv::Vec2 p) { ScreenPoint::Place(*rect, p); }, start + kv::Vec2{0, kRise * k},
                                   0.5f, labelObject));
    // Appended, so the fade begins only when the rise has ended: 0.5 + 0.5 gives a run of length
    // 1.
    running_.Append(kv::Tweens::To([label] { return label->color.a; }, [label](float a) { label->color.a = a; }, 0.0f,
                                   0.5f, labelObject));
    // Ties the sequence to the label's object, since the tweens hold raw pointers to the label and
    // its rectangle.
    running_.SetLink(*labelObject);
    running_.OnComplete([labelObject] { labelObject->SetActive(false); });
}
