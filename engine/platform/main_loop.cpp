/*
 * Calls the frame function until it returns false, then the stopped function. In a browser the
 * page drives the frames, so both functions live in a heap object that outlasts RunMainLoop, and
 * messages go through functions the page may define on Module. Elsewhere a plain loop does the
 * work and the page functions are empty.
 */
#include "engine/platform/main_loop.h"

#include <memory>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace kv {

#ifdef __EMSCRIPTEN__
namespace {
struct Loop {
    std::function<bool()> frame;
    std::function<void()> stopped;
};

// The loop is cancelled before `stopped` runs, so no further frame gets the pointer; `done` then
// frees the Loop on return.
void Step(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    std::unique_ptr<Loop> done(loop);
    done->stopped();
}
}  // namespace

void RunMainLoop(std::function<bool()> frame, std::function<void()> stopped) {
    auto* loop = new Loop{std::move(frame), std::move(stopped)};
    // 0: at the page's animation-frame rate; false: return now rather than unwinding main.
    emscripten_set_main_loop_arg(Step, loop, 0, false);
}

bool MainLoopReturnsEarly() { return true; }

namespace {
// The page (engine/platform/web/index.html) puts the text where the canvas would be.
EM_JS(void, korvessa_show_failure, (const char* text), {
    if (Module["korvessaFailed"]) Module["korvessaFailed"](UTF8ToString(text));
});
EM_JS(void, korvessa_show_ended, (const char* text), {
    if (Module["korvessaEnded"]) Module["korvessaEnded"](UTF8ToString(text));
});
EM_JS(void, korvessa_playing, (int playing), {
    if (Module["korvessaPlaying"]) Module["korvessaPlaying"](playing !== 0);
});

std::function<void()>& PageHidden() {
    static std::function<void()> hidden;
    return hidden;
}
}  // namespace

// Only the page's script calls this, by name: KEEPALIVE keeps the linker from dropping it, and
// extern "C" keeps the name unmangled.
extern "C" EMSCRIPTEN_KEEPALIVE void korvessa_page_hidden() {
    if (PageHidden()) PageHidden()();
}

void ShowFailure(const std::string& message) { korvessa_show_failure(message.c_str()); }

void ShowEnded(const std::string& text) { korvessa_show_ended(text.c_str()); }

void ReportPlaying(bool playing) {
    // -1 equals neither state, so the first call reaches the page whichever one it reports.
    static int last = -1;
    if (last == static_cast<int>(playing)) return;
    last = playing;
    korvessa_playing(playing ? 1 : 0);
}

void OnPageHidden(std::function<void()> hidden) {
    // The listeners are added once and stay; later calls only swap the function they reach.
    // Closing a page can fire both events, so `hidden` must bear running twice.
    static bool listening = false;
    PageHidden() = std::move(hidden);
    if (listening) return;
    listening = true;
    EM_ASM({
        document.addEventListener("visibilitychange", function() {
            if (document.visibilityState === "hidden") Module["_korvessa_page_hidden"]();
        });
        window.addEventListener("pagehide", function() { Module["_korvessa_page_hidden"](); });
    });
}
#else
void RunMainLoop(std::function<bool()> frame, std::function<void()> stopped) {
    while (frame()) {
    }
    stopped();
}

bool MainLoopReturnsEarly() { return false; }

void OnPageHidden(std::function<void()>) {}

void ShowFailure(const std::string&) {}

void ShowEnded(const std::string&) {}

void ReportPlaying(bool) {}
#endif

}  // namespace kv
