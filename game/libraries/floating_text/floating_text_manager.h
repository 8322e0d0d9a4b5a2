#pragma once
// FloatingTextManager: shows short texts in the world that fade in, wait, then rise while fading out.
// Every text reuses one of `amountToPool` pooled instances, handed out in turn, so a burst of more texts
// than that takes over the oldest ones early. A text started while nothing draws, in a pool that plays its
// copies (TextPool), has no tweens: its fade-in, wait and rise are kept as time only (UnseenTexts), and
// its copy goes off in the frame its fade-out would have ended; only the newest text of a copy writes the
// ends of its colour and rise.

#include <cstdint>
#include <deque>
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

    /// One frame of game time (more than 0) for the texts started while nothing drew; see UnseenTexts.
    void AdvanceUnseen(double dt);
    void OnDestroy() override;

private:
    void StartFloating(FloatingCanvas& instance);
    void StartUnseen(FloatingCanvas& instance);

    // The texts started in one frame while nothing drew share one clock: the sums of their fade-in, then
    // of their fade-out's wait and run, as the tween pass makes them.
    struct UnseenText {
        uint32_t copy = 0;
        uint32_t serial = 0;  // which text of its copy this is; only the newest writes its ends
        kv::Rgba color;       // the label's colour at its start, where its fade-in ends
        kv::Vec3 end;         // where its rise ends
    };
    enum class UnseenPhase : uint8_t { FadingIn, Waiting, Rising };
    struct UnseenClock {
        double waited = 0, elapsed = 0;
        double fadeIn = 0, delay = 0, rise = 0;  // seconds as the tweens take them
        uint32_t texts = 0;                      // its texts: texts_[texts]
        UnseenPhase phase = UnseenPhase::FadingIn;
        bool advanced = false;  // texts started later join a clock that has not counted a frame yet
    };
    void FadedIn(UnseenClock& c);
    void Ended(const UnseenClock& c);
    std::vector<UnseenClock> clocks_;                // in start order
    std::deque<std::vector<UnseenText>> texts_;  // each clock's texts; reused, never shrinks
    std::vector<uint32_t> spare_;                // free entries of texts_
    std::vector<uint32_t> newest_;               // per copy, the serial of its newest text
    uint32_t serial_ = 0;
    bool advancing_ = false;  // a text started meanwhile counts from the next frame
    bool clocked_ = false;  // listed with UnseenTexts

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
