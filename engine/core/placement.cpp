#include "engine/core/placement.h"

#include "engine/core/log.h"
#include "engine/core/lookup_watch.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace kv {

Placement* Placement::Parent() const {
    SceneObject* p = owner_->parent_;
    return p ? &p->placement_ : nullptr;
}

size_t Placement::ChildCount() const { return owner_->children_.size(); }
Placement& Placement::Child(size_t index) const { return owner_->children_.at(index)->placement_; }

void Placement::AddWatcher(PlacementWatcher& watcher) const {
    watcher.nextWatcher_ = watchers_;
    watchers_ = &watcher;
}

void Placement::RemoveWatcher(PlacementWatcher& watcher) const {
    for (PlacementWatcher** at = &watchers_; *at; at = &(*at)->nextWatcher_) {
        if (*at == &watcher) {
            *at = watcher.nextWatcher_;
            watcher.nextWatcher_ = nullptr;
            return;
        }
    }
}

void Placement::MarkMoved(bool always) const {
    // A placement not ready has no ready descendant (reading one derives its parents first), so the walk
    // stops there; after a change of parent it goes all the way down. Watchers heard of a stale placement
    // when it went stale.
    if (!worldReady_ && !always) return;
    if (worldReady_) TellWatchers();
    worldReady_ = inverseReady_ = false;
    for (const auto& child : owner_->children_) child->placement_.MarkMoved(always);
}

void Placement::Derive() const {
    const Placement* p = Parent();
    if (!p) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        p->Ready();
        worldScale_ = Vec3::Scale(p->worldScale_, localScale_);
        worldRotation_ = (p->worldRotation_ * localRotation_).Normalized();
        worldPosition_ = p->worldPosition_ + p->worldRotation_ * Vec3::Scale(p->worldScale_, localPosition_);
    }
    worldReady_ = true;
    inverseReady_ = false;
}

Vec3 Placement::Position() const {
    Ready();
    return worldPosition_;
}

void Placement::SetPosition(Vec3 world) {
    const Placement* p = Parent();
    localPosition_ = p ? p->InverseTransformPoint(world) : world;
    Touch();
}

Quat Placement::Rotation() const {
    Ready();
    return worldRotation_;
}

Quat Placement::InverseRotation() const {
    Ready();
    if (!inverseReady_) {
        worldInverse_ = worldRotation_.Inverse();
        inverseReady_ = true;
    }
    return worldInverse_;
}

void Placement::SetRotation(Quat world) {
    const Placement* p = Parent();
    localRotation_ = (p ? p->InverseRotation() * world : world).Normalized();
    Touch();
}

Vec3 Placement::LossyScale() const {
    Ready();
    return worldScale_;
}

Vec3 Placement::TransformPoint(Vec3 local) const {
    Ready();
    return worldPosition_ + worldRotation_ * Vec3::Scale(worldScale_, local);
}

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
    setScene(setScene, self);
    if (self.scene_) detail::NoteLookups(self);  // its place in the lookup order changed

    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = parent ? parent->LossyScale() : Vec3::One();
        auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    }
    Touch();
    if (Runtime* r = self.GetRuntime()) r->OnActiveChanged(self, wasActive);
}

}  // namespace kv

