#pragma once
// Layers: the names of the 32 physics layers, read from the authored table (assets/layers.json).
//
//   {"layers": ["Default", "Player", "Enemy", "Obstacle", "Pickup", "Water"]}
//
// The index of a name is its layer number. Until the app loads the table, the built-in defaults hold
// the same names as the shipped file, so tests and tools need no files.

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
    /// Back to the built-in names (for tests that loaded a file of their own).
    static void LoadDefaults();

    /// The layer of that name, or -1 when no layer has it (an empty name included).
    static int NameToLayer(std::string_view name);
    /// The name of the layer; empty for an unnamed layer or one outside 0..31.
    static std::string LayerToName(int layer);
    /// The set of the named layers. An unknown name is logged as an error and left out.
    static LayerBits Mask(std::initializer_list<std::string_view> names);
};

}  // namespace kv
