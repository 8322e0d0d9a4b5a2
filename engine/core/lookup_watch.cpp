#include "engine/core/lookup_watch.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace kv::detail {
namespace {

constexpr int kWatches = 32;
std::array<LookupWatch, kWatches> gWatches;
int gWatchCount = 0;

bool Matches(LookupWatch& w, Component& c) {
    const std::type_info* type = &typeid(c);
    size_t i = (reinterpret_cast<uintptr_t>(type) >> 4) % LookupWatch::kTypes;
    for (int probes = 0; probes < LookupWatch::kTypes; ++probes, i = (i + 1) % LookupWatch::kTypes) {
        if (w.types[i] == type) return w.answers[i] == 2;
        if (!w.types[i]) {
            w.types[i] = type;
            w.answers[i] = w.matches(c) ? 2 : 1;
            return w.answers[i] == 2;
        }
    }
    return true;  // more dynamic types than the table holds: count it, to be safe
}

}  // namespace

LookupWatch* AddLookupWatch(bool (*matches)(Component&)) {
    if (gWatchCount == kWatches) return nullptr;
    LookupWatch& w = gWatches[static_cast<size_t>(gWatchCount++)];
    w.matches = matches;
    return &w;
}

namespace {

void Note(Component& c, bool structure) {
    for (int k = 0; k < gWatchCount; ++k) {
        LookupWatch& w = gWatches[static_cast<size_t>(k)];
        if (Matches(w, c)) {
            ++w.changes;
            if (structure) ++w.structureChanges;
        }
    }
}

void NoteTree(SceneObject& root, bool structure) {
    for (const auto& c : root.Components()) Note(*c, structure);
    for (size_t i = 0; i < root.ChildCount(); ++i) NoteTree(root.Child(i), structure);
}

}  // namespace

void NoteLookups(Component& c) { Note(c, true); }

void NoteLookups(SceneObject& root) {
    if (gWatchCount == 0) return;
    NoteTree(root, true);
}

void NoteActivation(SceneObject& root) {
    if (gWatchCount == 0) return;
    NoteTree(root, false);
}

}  // namespace kv::detail
