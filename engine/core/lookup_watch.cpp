#include "engine/core/lookup_watch.h"

#include <array>
#include <bit>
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

// Per dynamic type, which watches it matches: a note costs one probe here instead of one per watch, and
// the watches a type does not match (pooled effects switching on and off) are not visited at all.
struct TypeWatches {
    const std::type_info* type = nullptr;
    uint32_t matches = 0;  // bit k: watch k counts this type
    uint32_t known = 0;    // bit k: watch k has been asked (watches made later are asked when first met)
};
constexpr size_t kTypeSlots = 1024;
std::array<TypeWatches, kTypeSlots> gTypes;

TypeWatches* WatchesOf(Component& c) {
    const std::type_info* type = &typeid(c);
    size_t i = (reinterpret_cast<uintptr_t>(type) >> 4) % kTypeSlots;
    for (size_t probes = 0; probes < kTypeSlots; ++probes, i = (i + 1) % kTypeSlots) {
        TypeWatches& e = gTypes[i];
        if (e.type == type) return &e;
        if (!e.type) {
            e.type = type;
            return &e;
        }
    }
    return nullptr;  // more dynamic types than the table holds
}

void Note(Component& c, bool structure) {
    TypeWatches* e = WatchesOf(c);
    if (!e) {
        for (int k = 0; k < gWatchCount; ++k) {
            LookupWatch& w = gWatches[static_cast<size_t>(k)];
            if (Matches(w, c)) {
                ++w.changes;
                if (structure) ++w.structureChanges;
            }
        }
        return;
    }
    const uint32_t all = gWatchCount == 32 ? ~0u : (1u << gWatchCount) - 1;
    if ((e->known & all) != all) {
        for (int k = 0; k < gWatchCount; ++k) {
            const uint32_t bit = 1u << k;
            if (e->known & bit) continue;
            if (Matches(gWatches[static_cast<size_t>(k)], c)) e->matches |= bit;
            e->known |= bit;
        }
    }
    for (uint32_t m = e->matches & all; m != 0; m &= m - 1) {
        LookupWatch& w = gWatches[static_cast<size_t>(std::countr_zero(m))];
        ++w.changes;
        if (structure) ++w.structureChanges;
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
