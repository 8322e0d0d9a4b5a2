/*
 * Declares the single call that registers the game-flow components and the loading screen.
 */
#pragma once

namespace GameCore {
void RegisterGameFlowTypes();
}
