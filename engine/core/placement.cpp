#include "engine/core/placement.h"

#include "engine/core/log.h"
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

Vec3 Placement::Position() const {
    const Placement* p = Parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Placement::SetPosition(Vec3 world) {
    const Placement* p = Parent();
    localPosition_ = p ? p->InverseTransformPoint(world) : world;
    Touch();
}

Quat Placement::Rotation() const {
    const Placement* p = Parent();
    return p ? (p->Rotation() * localRotation_).Normalized() : localRotation_;
}

void Placement::SetRotation(Quat world) {
    const Placement* p = Parent();
    localRotation_ = (p ? p->Rotation().Inverse() * world : world).Normalized();
    Touch();
}

Vec3 Placement::LossyScale() const {
    const Placement* p = Parent();
    return p ? Vec3::Scale(p->LossyScale(), localScale_) : localScale_;
}

Vec3 Placement::TransformPoint(Vec3 local) const {
    return Position() + Rotation() * Vec3::Scale(LossyScale(), local);
}

Vec3 Placement::InverseTransformPoint(Vec3 world) const {
    Vec3 d = Rotation().Inverse() * (world - Position());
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

    SceneObject::NoteStructureChange();
    Scene* scene = newParent ? newParent->scene_ : self.scene_;
    if (newParent) {
        self.parent_ = newParent;
        newParent->children_.push_back(std::move(owned));
    } else {
        self.parent_ = nullptr;
        self.scene_->roots_.push_back(std::move(owned));
    }
    auto setScene = [&](auto& rec, SceneObject& o) -> void {
        o.scene_ = scene;
        for (auto& c : o.children_) rec(rec, *c);
    };
    setScene(setScene, self);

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

