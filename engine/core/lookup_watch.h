#pragma once
// Kept answers of lookups by type (Runtime::FindAllOf): each kind of lookup (its list of types) has a watch,
// told of every change to the objects of the loaded scenes that could alter its answer: a component of a
// matching dynamic type added, destroyed, or on an object attached, detached, moved in the hierarchy or
// switched on or off. Changes to other types (pooled effects switching on and off) leave it alone.
// Main thread only, like the lookups.

#include <cstdint>
#include <typeinfo>

namespace kv {

class Component;
class SceneObject;

namespace detail {

struct LookupWatch {
    bool (*matches)(Component&) = nullptr;  // converts to one of the lookup's types
    uint64_t changes = 0;
    /// The changes other than objects switched on or off (added, destroyed, attached, detached, moved):
    /// the ones that can change where a matching component stands in hierarchy order.
    uint64_t structureChanges = 0;
    // Per dynamic type, whether it matches (1 no, 2 yes): a conversion is tried once per type.
    static constexpr int kTypes = 256;
    const std::type_info* types[kTypes] = {};
    uint8_t answers[kTypes] = {};
};

/// A watch for a new kind of lookup, or null once all are taken (that lookup then walks every time).
LookupWatch* AddLookupWatch(bool (*matches)(Component&));
/// A change to `c` (added, or about to be destroyed) in a loaded scene.
void NoteLookups(Component& c);
/// A change to every component of `root` and its descendants.
void NoteLookups(SceneObject& root);
/// `root` switched on or off: a change to its and its descendants' components, but not to the hierarchy.
void NoteActivation(SceneObject& root);

}  // namespace detail
}  // namespace kv
