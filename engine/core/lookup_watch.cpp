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

// Each component keeps which watches match its type (worked out once per watch), so that a note costs a
// bit walk instead of a type lookup per watch: pooled objects switch on and off all the time.
struct LookupBits {
    static uint32_t Of(Component& c) {
        if (c.lookupWatchesKnown_ != gWatchCount) {
            for (int k = c.lookupWatchesKnown_; k < gWatchCount; ++k) {
                if (Matches(gWatches[static_cast<size_t>(k)], c)) c.lookupWatches_ |= uint32_t{1} << k;
            }
            c.lookupWatchesKnown_ = static_cast<uint8_t>(gWatchCount);
        }
        return c.lookupWatches_;
    }
    // The union of an object's components' bits: a note of an object that no watch looks at reads none of
    // its components (pooled cannon balls switch on and off by the hundred, their components cold).
    static uint32_t Of(SceneObject& o) {
        if (o.lookupWatchesKnown_ != gWatchCount) {
            uint32_t bits = 0;
            for (const auto& c : o.components_) bits |= Of(*c);
            o.lookupWatches_ = bits;
            o.lookupWatchesKnown_ = static_cast<uint8_t>(gWatchCount);
        }
        return o.lookupWatches_;
    }
};

namespace {

static_assert(kWatches <= 32, "one bit a watch");

void Note(Component& c, bool structure) {
    for (uint32_t bits = LookupBits::Of(c); bits != 0; bits &= bits - 1) {
        LookupWatch& w = gWatches[static_cast<size_t>(std::countr_zero(bits))];
        ++w.changes;
        if (structure) ++w.structureChanges;
    }
}

void NoteTree(SceneObject& root, bool structure) {
    if (LookupBits::Of(root) != 0) {
        for (const auto& c : root.Components()) Note(*c, structure);
    }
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
