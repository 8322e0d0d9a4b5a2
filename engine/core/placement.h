#pragma once
// Placement: a scene object's position, rotation and scale, local to its parent, and the world values
// derived from them. Forward is +z, right +x, up +y.

#include <cstdint>

#include "engine/math/quat.h"
#include "engine/math/vec3.h"

namespace kv {

class SceneObject;
class Placement;

/// Told when a placement's world values go stale (it, an ancestor or its parent changed) or its object's
/// layer changed. Told when a derived value goes stale, so a watcher that reads the world values after
/// each report hears of every later change that alters them. Lets the physics
/// world sync only what moved instead of looking at every collider.
class PlacementWatcher {
public:
    virtual ~PlacementWatcher() = default;
    virtual void PlacementChanged() = 0;

private:
    friend class Placement;
    PlacementWatcher* nextWatcher_ = nullptr;
};

class Placement {
public:
    explicit Placement(SceneObject& owner) : owner_(&owner) {}
    Placement(const Placement&) = delete;
    Placement& operator=(const Placement&) = delete;

    SceneObject& Owner() const { return *owner_; }
    /// The parent's placement, or null at the root of a hierarchy.
    inline Placement* Parent() const;  // defined in scene_object.h
    size_t ChildCount() const;
    Placement& Child(size_t index) const;
    /// Moves this object under `parent` (null: to the root of its scene). With keepWorld the world
    /// position, rotation and scale stay; otherwise the local values do. Refused for a descendant.
    void SetParent(Placement* parent, bool keepWorld = true);

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Moved();
    }
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q) {
        localRotation_ = q.Normalized();
        Turned();
    }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Turned();
    }
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 e) {
        localRotation_ = Quat::Euler(e);
        Turned();
    }

    Vec3 Position() const {
        ReadyPosition();
        return worldPosition_;
    }
    void SetPosition(Vec3 world);
    Quat Rotation() const {
        ReadyRotation();
        return worldRotation_;
    }
    void SetRotation(Quat world);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    /// World scale as the product of the scales up the chain (rotation-free approximation).
    Vec3 LossyScale() const {
        ReadyRotation();
        return worldScale_;
    }

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return InverseRotation() * world; }
    /// Rotation().Inverse(), kept with the world values.
    Quat InverseRotation() const;

    /// Turns forward toward `target` with `up` as the up hint; nothing when the target is here.
    void LookAt(Vec3 target, Vec3 up = Vec3::Up());
    void Translate(Vec3 worldOffset) { SetPosition(Position() + worldOffset); }
    /// Rotates by Euler degrees about the object's own axes.
    void Rotate(Vec3 eulerDegrees) { SetLocalRotation(localRotation_ * Quat::Euler(eulerDegrees)); }

    /// Adds a watcher (main thread; the placement must outlive its watch or end it with RemoveWatcher). It
    /// hears of changes after the next read of the world values.
    void AddWatcher(PlacementWatcher& watcher) const;
    void RemoveWatcher(PlacementWatcher& watcher) const;
    /// Tells the watchers that something they keep about this object changed (its layer).
    /// A watcher told may end its own watch there (not another's).
    void TellWatchers() const {
        for (PlacementWatcher* w = watchers_; w;) {
            PlacementWatcher* next = w->nextWatcher_;
            w->PlacementChanged();
            w = next;
        }
    }

    /// Marks this placement and everything under it as moved: the world values are derived again when next
    /// read. The runtime calls it when an object is put under another parent.
    void ParentChanged() const { MarkStale(true, true, true); }

    /// Copies the local values of another placement (not its parent).
    void CopyLocal(const Placement& other) {
        localPosition_ = other.localPosition_;
        localRotation_ = other.localRotation_;
        localScale_ = other.localScale_;
        Touch();
    }

private:
    // The world values, derived from the local ones and the parent's when read after a change (a change
    // marks the placement and its descendants; a read derives only what is marked). The arithmetic is the
    // one a walk up the parents would do, so the values are the same bit for bit. The world position and
    // the world rotation with the scale are marked apart: a move leaves the rotations below it derived
    // (a cannon ball flies without turning). A position is derived only under a parent derived in full, a
    // rotation only under a derived rotation, so a stale value has nothing derived below it.
    // What a read of the position or rotation and a move touch comes first, together: with a thousand
    // ships in a frame, each placement read is a fetch from memory, and each line of it counts.
    SceneObject* owner_;
    mutable PlacementWatcher* watchers_ = nullptr;
    mutable bool positionReady_ = false;
    mutable bool rotationReady_ = false;  // worldRotation_ and worldScale_
    mutable bool inverseReady_ = false;
    // Every child's position (rotation) is stale: none was derived since a walk marked them all, so the
    // next change has nothing below to mark or tell (a ship turning every frame over unread cannons).
    mutable bool childPositionsStale_ = false;
    mutable bool childRotationsStale_ = false;
    Vec3 localPosition_{};
    mutable Vec3 worldPosition_{};
    mutable Quat worldRotation_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    mutable Vec3 worldScale_{1, 1, 1};
    mutable Quat worldInverse_{};
    void Moved() const { MarkStale(true, false, false); }
    void Turned() const { MarkStale(false, true, false); }
    void Touch() const { MarkStale(true, true, false); }
    void MarkStale(bool position, bool turn, bool always) const;
    void DerivePosition() const;
    void DeriveRotation() const;
    void ReadyPosition() const {
        if (!positionReady_) DerivePosition();
    }
    void ReadyRotation() const {
        if (!rotationReady_) DeriveRotation();
    }
};

}  // namespace kv
