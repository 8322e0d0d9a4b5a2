#pragma once
// FloatingTextManager: shows short texts in the world that fade in, wait, then rise while fading out.
// Every text reuses one of `amountToPool` pooled instances, handed out in turn, so a burst of more texts
// than that takes over the oldest ones early.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/tween/ease_names.h"
#include "game/libraries/floating_text/floating_canvas.h"
#include "game/libraries/floating_text/text_pool.h"

namespace FloatingText {

class FloatingTextManager : public kv::Component {
    KV_COMPONENT(FloatingTextManager)
public:
    static void Describe(kv::Schema<FloatingTextManager>& s);

    /// Refuses a missing template or a pool size below 1 at load, naming the field.
    void Validate() const;
    /// Throws std::logic_error for a missing TextPool, template, or a pool size below 1 (made in code).
    void OnCreate() override;

    void SpawnText(const std::string& text, kv::Vec3 position, kv::Rgba color);
    /// A random entry of randomTexts in a random entry of colors; nothing when either list is empty.
    void SpawnRandomText(kv::Vec3 position);

private:
    void StartFloating(FloatingCanvas& instance);

    kv::Ref<FloatingCanvas> textTemplate;
    int amountToPool = 0;
    float floatDuration = 0;
    float floatAmount = 0;
    kv::Ease floatEase = kv::Ease::Linear;
    float floatDelay = 0;
    float fadeInDuration = 0;
    bool randomRotation = false;
    kv::Vec2 rotationRange{0, 0};
    std::vector<kv::Rgba> colors;
    std::vector<std::string> randomTexts;
    kv::Ref<TextPool> _textPool;
};

}  // namespace FloatingText
