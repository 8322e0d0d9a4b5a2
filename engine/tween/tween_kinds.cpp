// Per kind of tween: how it is made, how it reads its start value, and how it writes an eased value.
#include "engine/tween/tween_service.h"

#include <cstring>

#include "engine/core/placement.h"
#include "engine/core/scene_object.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/math/same_bits.h"

#include "engine/tween/tween_internal.h"

namespace kv {

using namespace tween_detail;
using detail::StepRef;
using detail::TweenChannel;
using detail::TweenState;

#define KV_TWEEN_TO(T)                                                                                   \
    Tween TweenService::To(std::function<T()> getter, std::function<void(T)> setter, T end, float duration, \
                           Object* link) {                                                               \
        const uint32_t i = Acquire(KindOf<T>(), duration);                                               \
        Record& r = At(i);                                                                               \
        r.channel = TweenChannel<T>{std::move(getter), std::move(setter)};                               \
        CopyIn(r.to, end);                                                                               \
        if (link) {                                                                                      \
            r.link.Reset(link);                                                                          \
            if (!link->IsAlive()) NoteDeadLink();                                                        \
            r.hasLink = true;                                                                            \
        }                                                                                                \
        return Handle(i);                                                                                \
    }
// KindOf and CopyIn treat any type other than float, Vec2 and Vec3 as a colour with r, g, b and a,
// so a further type needs its own branches there first.
KV_TWEEN_TO(float)
KV_TWEEN_TO(Vec2)
KV_TWEEN_TO(Vec3)
KV_TWEEN_TO(Rgba)
#undef KV_TWEEN_TO

Tween TweenService::MakePlacementTween(TweenKind kind, Placement& place, float duration) {
    const uint32_t i = Acquire(kind, duration);
    Record& r = At(i);
    r.place = &place;
    r.target.Reset(&place.Owner());
    if (!place.Owner().IsAlive()) NoteDeadLink();
    r.hasTarget = true;
    return Handle(i);
}

// Like the other placement factories, this stores only the end. The start is read in StartRecord,
// so SetDelay and SetRelative can still be chained onto the returned handle.
Tween TweenService::Move(Placement& place, Vec3 worldEnd, float duration) {
    Tween t = MakePlacementTween(TweenKind::Move, place, duration);
    CopyIn(At(t.index_).to, worldEnd);
    return t;
}

Tween TweenService::LocalMove(Placement& place, Vec3 localEnd, float duration) {
    Tween t = MakePlacementTween(TweenKind::LocalMove, place, duration);
    CopyIn(At(t.index_).to, localEnd);
    return t;
}

// Only the first of the four floats is used; StartRecord and Write treat the height as a single
// number.
Tween TweenService::MoveY(Placement& place, float worldY, float duration) {
    Tween t = MakePlacementTween(TweenKind::MoveY, place, duration);
    CopyIn(At(t.index_).to, worldY);
    return t;
}

Tween TweenService::LocalMoveY(Placement& place, float localY, float duration) {
    Tween t = MakePlacementTween(TweenKind::LocalMoveY, place, duration);
    CopyIn(At(t.index_).to, localY);
    return t;
}

Tween TweenService::Rotate(Placement& place, Vec3 eulerEnd, float duration) {
    Tween t = MakePlacementTween(TweenKind::Rotate, place, duration);
    // The angles stay as Euler angles in aux because SetRelative may still follow; StartRecord
    // builds the end rotation once that is known.
    At(t.index_).aux = eulerEnd;
    return t;
}

Tween TweenService::LocalRotate(Placement& place, Vec3 localEulerEnd, float duration) {
    Tween t = MakePlacementTween(TweenKind::LocalRotate, place, duration);
    At(t.index_).aux = localEulerEnd;
    return t;
}

// The target is a fixed point. The direction to it is worked out once at the start, so moving the
// placement during the tween does not change the end rotation.
Tween TweenService::LookAt(Placement& place, Vec3 worldTarget, float duration, Vec3 up) {
    Tween t = MakePlacementTween(TweenKind::LookAt, place, duration);
    At(t.index_).aux = worldTarget;
    At(t.index_).up = up;
    return t;
}

Tween TweenService::Scale(Placement& place, Vec3 end, float duration) {
    Tween t = MakePlacementTween(TweenKind::Scale, place, duration);
    CopyIn(At(t.index_).to, end);
    return t;
}

Tween TweenService::Scale(Placement& place, float uniformEnd, float duration) {
    return Scale(place, Vec3{uniformEnd, uniformEnd, uniformEnd}, duration);
}

Tween TweenService::ShakeRotation(Placement& place, float duration, Vec3 strength, int vibrato, float randomness,
                                  bool fadeOut) {
    Tween t = MakePlacementTween(TweenKind::Shake, place, duration);
    Record& r = At(t.index_);
    r.aux = strength;
    r.vibrato = std::max(1, vibrato);
    // Comparisons with NaN are false, so a clamp alone could let it through; non-finite values
    // become 0 first.
    r.randomness = Mathf::Clamp(std::isfinite(randomness) ? randomness : 0.0f, 0.0f, 180.0f);
    r.fadeOut = fadeOut;
    return t;
}

bool TweenService::StartRecord(uint32_t index) {
    Record& r = At(index);
    const uint32_t gen = r.generation;
    r.started = true;
    r.state = TweenState::Running;
    r.loops = EffectiveLoops(r.loops, r.duration);
    Placement* p = r.place;
    // Tweens still to write where they stand on what this one reads go first, so it reads what it would
    // have read had every value been written.
    if (p) {
        switch (r.kind) {
            case TweenKind::LookAt:  // from where it stands, as it is turned
                WriteDeferredOn(KeyOf(p, Value::Position), r);
                WriteDeferredOn(KeyOf(p, Value::Rotation), r);
                break;
            case TweenKind::Shake: {
                // One joining a running group starts from its rest. A group left by a destroyed object that
                // had the same address (a shake step outlives it in its sequence) is not this object's.
                const detail::PointerMap::Slot* g = groupOf_.Find(p);
                if (!g || !groups_[g->first - 1].target) WriteDeferredOn(KeyOf(p, Value::Rotation), r);
                break;
            }
            default: WriteDeferredOn(DeferKey(r), r);
        }
        if (!Live(index, gen)) return false;
    }
    auto relative = [&r] {
        if (r.relative) {
            for (int i = 0; i < 4; ++i) r.to[i] += r.from[i];
        }
    };
    switch (r.kind) {
        case TweenKind::Float:
        case TweenKind::Vec2:
        case TweenKind::Vec3:
        case TweenKind::Rgba: {
            const bool ok = CallGame(index, "tween getter", [&] {
                std::visit(
                    [&](auto& ch) {
                        using C = std::decay_t<decltype(ch)>;
                        if constexpr (!std::is_same_v<C, std::monostate>) {
                            if (ch.get) CopyIn(r.from, ch.get());
                        }
                    },
                    r.channel);
            });
            if (!ok) {
                End(index);
                return false;
            }
            if (!Live(index, gen)) return false;
            relative();
            break;
        }
        case TweenKind::Move: {
            const Vec3 v = p->Position();
            SetFour(r.from, v.x, v.y, v.z);
            relative();
            break;
        }
        case TweenKind::LocalMove: {
            const Vec3 v = p->LocalPosition();
            SetFour(r.from, v.x, v.y, v.z);
            relative();
            break;
        }
        case TweenKind::MoveY:
            SetFour(r.from, p->Position().y);
            relative();
            break;
        case TweenKind::LocalMoveY:
            SetFour(r.from, p->LocalPosition().y);
            relative();
            break;
        case TweenKind::Scale: {
            const Vec3 v = p->LocalScale();
            SetFour(r.from, v.x, v.y, v.z);
            relative();
            break;
        }
        case TweenKind::Rotate:
        case TweenKind::LocalRotate: {
            r.qFrom = r.kind == TweenKind::Rotate ? p->Rotation() : p->LocalRotation();
            r.qTo = Quat::Euler(r.relative ? r.qFrom.EulerAngles() + r.aux : r.aux);
            r.turnMade = r.turnWritten = false;
            break;
        }
        case TweenKind::LookAt: {
            r.qFrom = p->Rotation();
            const Vec3 dir = r.aux - p->Position();
            r.qTo = dir.SqrLength() < 1e-12f ? r.qFrom : Quat::LookRotation(dir, r.up);
            r.turnMade = r.turnWritten = false;
            break;
        }
        case TweenKind::Shake: {
            JoinShakeGroup(index);  // its start is the group's rest rotation
            // The random numbers are taken now, in the frame's order, whether or not the swings are ever
            // made from them (MakeSwings).
            r.swings = std::max(1, static_cast<int>(std::lround(r.vibrato * r.duration)));
            r.waypoints.clear();
            r.swingDirections.clear();
            r.swingAngles.clear();
            r.swingDirections.push_back(Random::OnUnitSphere());
            for (int i = 2; i < r.swings; ++i) {
                r.swingDirections.push_back(Random::OnUnitSphere());
                r.swingAngles.push_back(Random::Range(0.0f, r.randomness));
            }
            break;
        }
        case TweenKind::Callback:
        case TweenKind::Sequence:
            break;
    }
    TakeNewest(index);
    return true;
}

// A turn's world rotation. The same rotation under the same parent rotation, onto the local rotation it
// left last time, gives the same local rotation to the bit: nothing to write (a cannon turning toward
// where it already points).
void TweenService::WriteTurn(Record& r, Quat world) {
    Placement* p = r.place;
    const Placement* parent = p->Parent();
    const Quat above = parent ? parent->Rotation() : Quat::Identity();
    if (r.turnWritten && SameBits(world, r.lastWorld) && SameBits(above, r.lastAbove) &&
        SameBits(p->LocalRotation(), r.lastOwn)) {
        return;
    }
    p->SetRotation(world);
    r.turnWritten = true;
    r.lastWorld = world;
    r.lastAbove = above;
    r.lastOwn = p->LocalRotation();
}

bool TweenService::Write(uint32_t index, float eased, int64_t loop) {
    Record& r = At(index);
    Placement* p = r.place;
    auto mixed = [&](int n) {
        float out[3] = {0, 0, 0};
        for (int i = 0; i < n; ++i) out[i] = Mix(r.from[i], r.to[i], eased, loop);
        return Vec3{out[0], out[1], out[2]};
    };
    switch (r.kind) {
        case TweenKind::Float:
        case TweenKind::Vec2:
        case TweenKind::Vec3:
        case TweenKind::Rgba: {
            const uint32_t gen = r.generation;
            float out[4];
            for (int i = 0; i < 4; ++i) out[i] = Mix(r.from[i], r.to[i], eased, loop);
            const bool ok = CallGame(index, "tween setter", [&] {
                std::visit(
                    [&](auto& ch) {
                        using C = std::decay_t<decltype(ch)>;
                        if constexpr (!std::is_same_v<C, std::monostate>) {
                            using T = std::decay_t<decltype(ch.get())>;
                            if (ch.set) ch.set(CopyOut<T>(out));
                        }
                    },
                    r.channel);
            });
            if (!ok) {
                End(index);  // a setter that throws would throw every frame: the tween ends instead
                return false;
            }
            return Live(index, gen);
        }
        case TweenKind::Move: p->SetPosition(mixed(3)); return true;
        case TweenKind::LocalMove: p->SetLocalPosition(mixed(3)); return true;
        case TweenKind::Scale: p->SetLocalScale(mixed(3)); return true;
        case TweenKind::MoveY: {
            Vec3 v = p->Position();
            v.y = mixed(1).x;
            p->SetPosition(v);
            return true;
        }
        case TweenKind::LocalMoveY: {
            Vec3 v = p->LocalPosition();
            v.y = mixed(1).x;
            p->SetLocalPosition(v);
            return true;
        }
        case TweenKind::Rotate:
        case TweenKind::LocalRotate: {
            const bool local = r.kind == TweenKind::LocalRotate;
            Quat q = Turn(r, eased);
            if (loop != 0) q = local ? q * Power(r.qFrom, r.qTo, loop, true) : Power(r.qFrom, r.qTo, loop, false) * q;
            if (local) p->SetLocalRotation(q);
            else WriteTurn(r, q);
            return true;
        }
        case TweenKind::LookAt: WriteTurn(r, Turn(r, eased)); return true;
        case TweenKind::Shake:
            r.shakeOffset = ShakeOffset(r, eased);
            ShakeMoved(index);  // the group writes the placement
            return true;
        case TweenKind::Callback:
        case TweenKind::Sequence: return true;
    }
    return true;
}

// --- shake groups ----------------------------------------------------------------------------------

void TweenService::JoinShakeGroup(uint32_t index) {
    Record& r = At(index);
    uint32_t gi = 0;
    detail::PointerMap::Slot* s = groupOf_.Find(r.place);
    if (s && groups_[s->first - 1].target) {
        gi = s->first - 1;
    } else {
        // A new group; a group left by a destroyed object at the same address lives on unlisted until its
        // shakes have ended.
        if (s) groupOf_.Erase(r.place);
        if (!freeGroups_.empty()) {
            gi = freeGroups_.back();
            freeGroups_.pop_back();
        } else {
            gi = static_cast<uint32_t>(groups_.size());
            groups_.emplace_back().members.reserve(kShakeWaypoints);
        }
        detail::ShakeGroup& g = groups_[gi];
        g.place = r.place;
        g.target.Reset(&r.place->Owner());
        g.rest = r.place->LocalRotation();
        g.members.clear();
        g.dirty = false;
        g.live = true;
        groupOf_.Insert(r.place).first = gi + 1;
    }
    detail::ShakeGroup& g = groups_[gi];
    g.members.push_back(index);
    r.shakeGroup = gi + 1;
    r.shakeOffset = Vec3::Zero();
    r.qFrom = g.rest;
    // The newest shake is the one seen: it takes over, and the others end here without completing, with
    // nothing to write where they stand: this one writes the object from now on.
    while (g.members.size() > 1) {
        const uint32_t older = g.members.front();
        Undefer(older);
        End(older);
    }
}

void TweenService::LeaveShakeGroup(uint32_t index) {
    Record& r = At(index);
    if (!r.shakeGroup) return;
    const uint32_t gi = r.shakeGroup - 1;
    r.shakeGroup = 0;
    detail::ShakeGroup& g = groups_[gi];
    const bool wasNewest = g.members.back() == index;
    std::erase(g.members, index);  // in the order they started
    if (!g.members.empty()) {
        if (wasNewest) {
            // The next newest takes over from the next frame on; this frame shows the rest, as the
            // ended one's last write did.
            At(g.members.back()).shakeOffset = Vec3::Zero();
            ShakeMoved(g.members.back());
        }
        return;
    }
    // The last one: a shake that ran to its end leaves the object at rest; a killed one where it stands.
    if (finishing_ && g.target) g.place->SetLocalRotation(g.rest);
    if (detail::PointerMap::Slot* s = groupOf_.Find(g.place); s && s->first == gi + 1) groupOf_.Erase(g.place);
    g.live = g.dirty = false;
    g.target.Reset();
    freeGroups_.push_back(gi);
}

void TweenService::ShakeMoved(uint32_t index) {
    const Record& r = At(index);
    if (!r.shakeGroup) return;
    detail::ShakeGroup& g = groups_[r.shakeGroup - 1];
    if (!g.dirty) {
        g.dirty = true;
        dirtyGroups_.push_back(r.shakeGroup - 1);
    }
    if (!advancing_) WriteDirtyShakeGroups();
}

void TweenService::WriteShakeGroup(uint32_t gi) {
    detail::ShakeGroup& g = groups_[gi];
    if (!g.target) return;
    // The newest shake sets the offset, as when each shake wrote the object and the newest wrote last.
    const Vec3 offset = g.members.empty() ? Vec3::Zero() : At(g.members.back()).shakeOffset;
    if (offset.x == 0 && offset.y == 0 && offset.z == 0) g.place->SetLocalRotation(g.rest);
    else g.place->SetLocalRotation(g.rest * Quat::EulerSeen(offset));
}

void TweenService::WriteDirtyShakeGroups() {
    for (size_t k = 0; k < dirtyGroups_.size(); ++k) {
        detail::ShakeGroup& g = groups_[dirtyGroups_[k]];
        if (!g.live || !g.dirty) continue;
        g.dirty = false;
        WriteShakeGroup(dirtyGroups_[k]);
    }
    dirtyGroups_.clear();
}

}  // namespace kv
