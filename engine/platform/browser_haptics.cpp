/*
 * Looks up a vibration length in milliseconds for the haptic kind and hands it to a function the
 * page may define on Module; outside an Emscripten build, Play does nothing.
 */
#include "engine/platform/browser_haptics.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace kv {

#ifdef __EMSCRIPTEN__
namespace {
// A page that defines no korvessaVibrate gets no vibration and no error.
EM_JS(void, korvessa_vibrate, (int ms), {
    if (Module["korvessaVibrate"]) Module["korvessaVibrate"](ms);
});
}  // namespace
#endif

int BrowserHaptics::MillisecondsFor(HapticKind kind) {
    switch (kind) {
        case HapticKind::Selection: return 8;
        case HapticKind::LightImpact: return 12;
        case HapticKind::MediumImpact: return 20;
        case HapticKind::HeavyImpact: return 35;
        case HapticKind::Success: return 25;
        case HapticKind::Warning: return 40;
        case HapticKind::Failure: return 60;
    }
    return 0;
}

void BrowserHaptics::Play(HapticKind kind) {
#ifdef __EMSCRIPTEN__
    korvessa_vibrate(MillisecondsFor(kind));
#else
    (void)kind;
#endif
}

}  // namespace kv
