// The tween pool: records in fixed blocks, reused by index and generation; ending and killing tweens.
#include "engine/tween/tween_service.h"

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include "engine/tween/tween_internal.h"

namespace kv {

using namespace tween_detail;
using detail::StepRef;
using detail::TweenChannel;
using detail::TweenState;

// --- pool ------------------------------------------------------------------------------------------

uint32_t TweenService::Acquire(TweenKind kind, float duration, bool pending) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        if (count_ % kChunk == 0) {
            chunks_.push_back(std::make_unique<Record[]>(kChunk));
            // Records serve every kind in turn: room for a shake's swings up front, so that a record first
            // used by another kind does not allocate the first time it shakes, deep into a fight.
            for (uint32_t k = 0; k < kChunk; ++k) chunks_.back()[k].waypoints.reserve(kShakeWaypoints);
        }
        index = count_++;
    }
    Record& r = At(index);
    r.state = TweenState::Waiting;
    r.kind = kind;
    // Shakes swing at an even pace; a sequence's timeline runs as its steps are eased.
    r.ease = (kind == TweenKind::Shake || kind == TweenKind::Sequence || kind == TweenKind::Callback)
                 ? Ease::Linear
                 : Ease::OutQuad;
    r.loopType = LoopType::Restart;
    r.loops = 1;
    r.started = r.unscaled = r.relative = r.hasLink = r.hasTarget = r.stepDone = false;
    r.delay = r.waited = r.elapsed = 0;
    r.duration = detail::SecondsOf(duration);
    r.parent = -1;
    r.at = 0;
    r.lastLocal = -1;
    r.place = nullptr;
    r.qFrom = r.qTo = Quat::Identity();
    r.aux = Vec3::Zero();
    r.up = Vec3::Up();
    r.lastStart = r.timelineTime = 0;
    r.loopIndex = 0;
    if (pending) pending_.push_back({index, r.generation});
    return index;
}

void TweenService::End(uint32_t index) {
    Record& r = At(index);
    if (r.state != TweenState::Waiting && r.state != TweenState::Running) return;
    r.state = TweenState::Dead;
    ++r.generation;  // every handle and list entry now reads it as ended
    dead_.push_back(index);
    if (r.kind == TweenKind::Sequence) {
        for (const StepRef& s : r.steps) {
            if (Live(s.index, s.generation)) End(s.index);
        }
    }
    if (depth_ == 0) Flush();
}

void TweenService::Flush() {
    // Clearing may run destructors of captured game objects, which may end more tweens: those join the
    // list instead of flushing from inside this loop.
    ++depth_;
    while (!dead_.empty()) {
        const uint32_t index = dead_.back();
        dead_.pop_back();
        Record& r = At(index);
        r.state = TweenState::Free;
        r.onComplete = nullptr;
        r.channel = std::monostate{};
        r.link.Reset();
        r.target.Reset();
        r.waypoints.clear();
        r.steps.clear();
        free_.push_back(index);
    }
    --depth_;
}

std::string TweenService::Describe(uint32_t index) const {
    const Record& r = At(index);
    for (const Ref<Object>* ref : {&r.target, &r.link}) {
        Object* o = ref->Get();
        if (auto* so = dynamic_cast<SceneObject*>(o)) return so->Path();
        if (auto* c = dynamic_cast<Component*>(o)) return c->DebugName();
    }
    return "an unlinked tween";
}

// --- ending tweens ---------------------------------------------------------------------------------

void TweenService::KillAll() {
    Scope scope(*this);
    for (uint32_t i = 0; i < count_; ++i) {
        if (At(i).parent < 0) End(i);
    }
}

int TweenService::Kill(Object& linked) {
    Scope scope(*this);
    int ended = 0;
    for (uint32_t i = 0; i < count_; ++i) {
        Record& r = At(i);
        if (r.parent >= 0 || (r.state != TweenState::Waiting && r.state != TweenState::Running)) continue;
        if (r.link.Get() == &linked || r.target.Get() == &linked) {
            End(i);
            ++ended;
        }
    }
    return ended;
}

size_t TweenService::ActiveCount() const {
    size_t n = 0;
    for (uint32_t i = 0; i < count_; ++i) {
        const Record& r = At(i);
        if (r.parent < 0 && (r.state == TweenState::Waiting || r.state == TweenState::Running)) ++n;
    }
    return n;
}

}  // namespace kv
