#include "game/libraries/floating_text/floating_text_manager.h"
#include "engine/core/placement.h"

#include <stdexcept>

#include "engine/core/field_error.h"
#include "engine/core/scene_object.h"
#include "engine/math/random.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween_service.h"

namespace FloatingText {

void FloatingTextManager::Describe(kv::Schema<FloatingTextManager>& s) {
    s.Field("textTemplate", &FloatingTextManager::textTemplate);
    s.Field("amountToPool", &FloatingTextManager::amountToPool);
    s.Field("floatDuration", &FloatingTextManager::floatDuration);
    s.Field("floatAmount", &FloatingTextManager::floatAmount);
    s.Field("floatEase", &FloatingTextManager::floatEase);
    s.Field("floatDelay", &FloatingTextManager::floatDelay);
    s.Field("fadeInDuration", &FloatingTextManager::fadeInDuration);
    s.Field("randomRotation", &FloatingTextManager::randomRotation);
    s.Field("rotationRange", &FloatingTextManager::rotationRange);
    s.Field("colors", &FloatingTextManager::colors);
    s.Field("randomTexts", &FloatingTextManager::randomTexts);
}

void FloatingTextManager::Validate() const {
    if (!textTemplate) throw kv::FieldError("textTemplate", "is missing: there is no text to copy");
    if (amountToPool < 1) throw kv::FieldError("amountToPool", "must be 1 or more, found " + std::to_string(amountToPool));
}

void FloatingTextManager::OnCreate() {
    _textPool = Owner().GetComponent<TextPool>();
    // An empty pool would fail at the first hit, far from the cause: refuse it here, naming the field.
    if (!_textPool) throw std::logic_error(Owner().Path() + ": FloatingTextManager needs a TextPool on its object");
    if (!textTemplate) throw std::logic_error(Owner().Path() + ": FloatingTextManager field 'textTemplate' is not set");
    if (amountToPool < 1) {
        throw std::logic_error(Owner().Path() + ": FloatingTextManager field 'amountToPool' must be at least 1, is " +
                               std::to_string(amountToPool));
    }
    _textPool->Init(textTemplate.Get(), amountToPool);
}

void FloatingTextManager::SpawnText(const std::string& text, kv::Vec3 position, kv::Rgba color) {
    if (!_textPool) return;
    FloatingCanvas& instance = _textPool->Show(position);
    instance.SetText(text);
    instance.SetTextColor(color);
    if (randomRotation) {
        const float angle = kv::Random::Range(rotationRange.x, rotationRange.y);
        instance.Place().SetLocalRotation(kv::Quat::Euler(0, 0, angle));
    }
    FloatingCanvas* target = &instance;
    instance.FadeInInTime(fadeInDuration, kv::Ease::Linear, [this, target] { StartFloating(*target); });
}

void FloatingTextManager::SpawnRandomText(kv::Vec3 position) {
    if (randomTexts.empty() || colors.empty()) return;
    const std::string& text = randomTexts[static_cast<size_t>(kv::Random::Range(0, static_cast<int>(randomTexts.size())))];
    const kv::Rgba color = colors[static_cast<size_t>(kv::Random::Range(0, static_cast<int>(colors.size())))];
    SpawnText(text, position, color);
}

void FloatingTextManager::StartFloating(FloatingCanvas& instance) {
    instance.FadeOutInTime(floatDuration, floatEase, floatDelay);
    kv::Placement& p = instance.Place();
    kv::Tweens::Move(p, p.Position() + kv::Vec3{0, floatAmount, 0}, floatDuration)
        .SetEase(floatEase)
        .SetDelay(floatDelay)
        .SetEndsOnly(!kv::RenderSystem::CurrentDraws());
}

}  // namespace FloatingText
