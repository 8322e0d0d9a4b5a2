#pragma once
// The program's frame loop. A desktop program loops until it is done; a browser page must hand control
// back to the page after every frame, so there the page's animation frames call the frame function.

#include <functional>
#include <string>

namespace kv {

/// Calls `frame` once per displayed frame until it returns false, then `stopped` once. On the desktop it
/// returns after `stopped`; in a browser it returns at once, before the first frame, so nothing that
/// `frame` or `stopped` use may live on the caller's stack.
void RunMainLoop(std::function<bool()> frame, std::function<void()> stopped);

/// True where RunMainLoop returns before the frames run (a browser page).
bool MainLoopReturnsEarly();

/// Shows the player why the program cannot go on, where its error output is not seen: a browser page
/// puts it on the page. Nothing to do on the desktop (the message is on stderr).
void ShowFailure(const std::string& message);

/// Says on the page that the game has ended and why (the bot's levels are played, the time is up): a
/// browser page stays open after its program stops. Nothing to do on the desktop (the window closes).
void ShowEnded(const std::string& text);

/// Tells the page whether the game is running (game time going) or waiting (a menu, a pause): a page keeps
/// the phone's screen awake only while it runs. Call it every frame; only changes reach the page.
void ReportPlaying(bool playing);

/// `hidden` runs at once whenever a browser page is put out of sight or closed: frames stop there before
/// the window's events could report it, and a phone may end a hidden page without warning. Never called
/// on the desktop (the event pump reports focus and minimising). Null stops it.
void OnPageHidden(std::function<void()> hidden);

}  // namespace kv
