/*
 * Declares the one call that registers the AI types.
 */
#pragma once

namespace GameCore {
void RegisterAiTypes();
}
