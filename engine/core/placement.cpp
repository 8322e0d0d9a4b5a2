/*
 * Derives world position, rotation and scale from the local values and the chain of parents, only
 * when they are read, and moves objects between parents. Setters store local values and call
 * MarkStale, which marks this placement and what depends on it below; the next read runs
 * DerivePosition or DeriveRotation, which make the parent ready first. The flags for stale
 * children let a repeated change stop early, so deriving a child has to clear its parent's flag.
 * SetParent works on the object tree itself, handing over ownership and then restoring the world
 * values if asked.
 */
#include "engine/core/placement.h"

#include "engine/core/log.h"
#include "engine/core/lookup_watch.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace kv {

size_t Placement::ChildCount() const { return owner_->children_.size(); }
Placement& Placement::Child(size_t index) const { return owner_->children_.at(index)->placement_; }

// A watcher holds a single link, so it can be on one placement's list at a time, and only once.
void Placement::AddWatcher(PlacementWatcher& watcher) const {
    watcher.nextWatcher_ = watchers_;
    watchers_ = &watcher;
}

void Placement::RemoveWatcher(PlacementWatcher& watcher) const {
    // Walks the links and not the watchers, so removing the first needs no special case; a watcher
    // that is not on the list is ignored.
    for (PlacementWatcher** at = &watchers_; *at; at = &(*at)->nextWatcher_) {
        if (*at == &watcher) {
            *at = watcher.nextWatcher_;
            watcher.nextWatcher_ = nullptr;
            return;
        }
    }
}

void Placement::MarkStale(bool position, bool turn, bool always) const {
    // A value already stale has nothing derived below it, so the walk stops there; after a change of
    // parent it goes all the way down. Watchers hear of each derived value that goes stale.
    const bool moves = position && (positionReady_ || always);
    const bool turns = turn && (rotationReady_ || always);
    if (!moves && !turns) return;
    if ((position && positionReady_) || (turn && rotationReady_)) TellWatchers();
    if (position) positionReady_ = false;
    if (turn) rotationReady_ = inverseReady_ = false;
    // Below, a move moves every position; a turn or a resize turns every rotation too.
    if (!always && childPositionsStale_ && (!turns || childRotationsStale_)) return;
    // A turn or resize here also moves the children, whose offsets turn and scale with it, so
    // their position is marked whatever changed.
    for (const auto& child : owner_->children_) child->placement_.MarkStale(true, turns, always);
    childPositionsStale_ = true;
    if (turns) childRotationsStale_ = true;
}

void Placement::DerivePosition() const {
    const Placement* p = Parent();
    if (!p) {
        worldPosition_ = localPosition_;
    } else {
        p->ReadyPosition();
        p->ReadyRotation();
        // With the parent at x 10, scale 2 and no rotation, a local x of 1 gives 10 + 2 * 1 = 12.
        worldPosition_ = p->worldPosition_ + p->worldRotation_ * Vec3::Scale(p->worldScale_, localPosition_);
        // This child is derived now, so the parent's next move has to walk down again; if the flag
        // stayed set, that walk would stop early and leave this value out of date.
        p->childPositionsStale_ = false;
    }
    positionReady_ = true;
}

void Placement::DeriveRotation() const {
    const Placement* p = Parent();
    if (!p) {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        p->ReadyRotation();
        worldScale_ = Vec3::Scale(p->worldScale_, localScale_);
        worldRotation_ = (p->worldRotation_ * localRotation_).Normalized();
        p->childRotationsStale_ = false;
    }
    rotationReady_ = true;
    inverseReady_ = false;
}

void Placement::SetPosition(Vec3 world) {
    const Placement* p = Parent();
    localPosition_ = p ? p->InverseTransformPoint(world) : world;
    Moved();
}

Quat Placement::InverseRotation() const {
    ReadyRotation();
    if (!inverseReady_) {
        worldInverse_ = worldRotation_.Inverse();
        inverseReady_ = true;
    }
    return worldInverse_;
}

void Placement::SetRotation(Quat world) {
    const Placement* p = Parent();
    localRotation_ = (p ? p->InverseRotation() * world : world).Normalized();
    Turned();
}

Vec3 Placement::TransformPoint(Vec3 local) const {
    ReadyPosition();
    ReadyRotation();
    return worldPosition_ + worldRotation_ * Vec3::Scale(worldScale_, local);
}

// Undoes TransformPoint step by step in reverse: offset, rotation, scale. At x 10 with scale 2 and
// no rotation, world x 12 gives (12 - 10) / 2 = 1. An axis with scale 0 gives 0 instead of
// dividing by it.
Vec3 Placement::InverseTransformPoint(Vec3 world) const {
    Vec3 d = InverseRotation() * (world - Position());
    Vec3 s = LossyScale();
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {safeDiv(d.x, s.x), safeDiv(d.y, s.y), safeDiv(d.z, s.z)};
}

void Placement::LookAt(Vec3 target, Vec3 up) {
    Vec3 dir = target - Position();
    if (dir.SqrLength() < 1e-12f) return;
    SetRotation(Quat::LookRotation(dir, up));
}

void Placement::SetParent(Placement* parent, bool keepWorld) {
    SceneObject& self = *owner_;
    SceneObject* newParent = parent ? parent->owner_ : nullptr;
    if (newParent == self.parent_) return;
    for (SceneObject* a = newParent; a; a = a->parent_) {
        if (a == &self) {
            Log::Error("cannot parent '" + self.Path() + "' under its own descendant");
            return;
        }
    }
    if (newParent && newParent->scene_ == nullptr && self.scene_ != nullptr) {
        Log::Error("cannot parent '" + self.Path() + "' under a template object");
        return;
    }
    // Read while the old parent is still in place, since the values derive through it; after the
    // move they would come out under the new one.
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();
    bool wasActive = self.ActiveInHierarchy();

    // Take ownership out of the old place.
    std::unique_ptr<SceneObject> owned;
    auto take = [&](std::vector<std::unique_ptr<SceneObject>>& list) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == &self) {
                owned = std::move(*it);
                list.erase(it);
                return;
            }
        }
    };
    if (self.parent_) take(self.parent_->children_);
    else if (self.scene_) take(self.scene_->roots_);
    if (!owned) {
        Log::Error("cannot re-parent '" + self.Path() + "': it is the root of a template");
        return;
    }

    Scene* scene = newParent ? newParent->scene_ : self.scene_;
    if (newParent) {
        self.parent_ = newParent;
        ParentChanged();
        newParent->children_.push_back(std::move(owned));
    } else {
        self.parent_ = nullptr;
        ParentChanged();
        self.scene_->roots_.push_back(std::move(owned));
    }
    auto setScene = [&](auto& rec, SceneObject& o) -> void {
        o.scene_ = scene;
        for (auto& c : o.children_) rec(rec, *c);
    };
    // Each descendant holds its own scene pointer, so the whole subtree has to be updated, not
    // just its root.
    setScene(setScene, self);
    if (self.scene_) detail::NoteLookups(self);  // its place in the lookup order changed

    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = parent ? parent->LossyScale() : Vec3::One();
        auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        // Written directly, without marking anything stale; Touch below does that. A world scale
        // of 2 under a parent scale of 4 becomes 0.5.
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    }
    Touch();
    // Passes the state from before the move, because the new parent may be switched on or off
    // differently from the old one.
    if (Runtime* r = self.GetRuntime()) r->OnActiveChanged(self, wasActive);
}

}  // namespace kv

