#pragma once
// Layers: the names of the 32 physics layers, read from the authored table (assets/layers.json).
//
//   {"layers": ["Default", "Player", "Enemy", "Obstacle", "Pickup", "Water"]}
//
// The index of a name is its layer number. The engine itself names only layer 0, "Default": every other
// name is the game's, from its file.

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/math/layer_bits.h"

namespace kv {

class Layers {
public:
    /// Replaces the table with the file's. A missing or broken file throws an error naming the file and
    /// the entry, and the table stays as it was.
    static void Load(const std::string& path);
    /// Load, and the file's table becomes the one LoadDefaults goes back to (the game's own file).
    static void LoadAsDefaults(const std::string& path);
    /// Back to the defaults (for tests that loaded a file of their own): the table of the last
    /// LoadAsDefaults, else the engine's own, which names only layer 0.
    static void LoadDefaults();

    /// The layer of that name, or -1 when no layer has it (an empty name included).
    static int NameToLayer(std::string_view name);
    /// The name of the layer; empty for an unnamed layer or one outside 0..31.
    static std::string LayerToName(int layer);
    /// The set of the named layers. An unknown name is logged as an error and left out.
    static LayerBits Mask(std::initializer_list<std::string_view> names);
};

}  // namespace kv
