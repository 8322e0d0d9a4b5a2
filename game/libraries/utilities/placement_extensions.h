#pragma once
// PlacementExtensions: clearing out the children of an object.

namespace kv {
class Placement;
}  // namespace kv

namespace QuenlowGames::Extensions {

class PlacementExtensions {
public:
    /// Every direct child's object, in child order, destroyed at the end of the frame.
    static void DestroyAllChildren(kv::Placement& t);
    /// Every direct child's object, in child order, destroyed at once.
    static void DestroyAllChildrenImmediate(kv::Placement& t);
};

}  // namespace QuenlowGames::Extensions
