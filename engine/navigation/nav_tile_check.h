#pragma once
// A stored tile is checked index by index against its own arrays before Detour sees it: Detour trusts every
// index and count of a tile, and one out of range reads or writes outside the tile when a query walks it.

#include <optional>
#include <string>
#include <vector>

namespace kv {

/// What is wrong with the tile data, or nothing when every count, index and coordinate of it is one that a
/// bake of this game gives (one ground tile, no off-mesh links). Never reads outside `bytes`.
std::optional<std::string> NavTileProblem(const std::vector<unsigned char>& bytes);

}  // namespace kv
