#include "engine/tween/tween_service.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/placement.h"
#include "engine/core/scene_object.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"

namespace kv {

double detail::SecondsOf(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 0.0;
    // The shortest decimal that reads back as this float, read as a double.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, seconds);
    double value = seconds;
    std::from_chars(text, written.ptr, value);
    return value;
}

using detail::StepRef;
using detail::TweenChannel;
using detail::TweenKind;
using detail::TweenState;

namespace {

// Clocks are doubles; a tween due within this much counts as done, so that 60 steps of 1/60 s end a
// one-second tween on the 60th.
constexpr double kTimeSlack = 1e-9;
// A step counts as reached or ended within this much of its time on the timeline: eased timelines pass
// through float, and a callback placed at 0.5 s must not wait a frame for 0.49999997.
constexpr double kStepSlack = 1e-6;

struct Phase {
    int64_t loop = 0;
    double fraction = 0;  // within the loop
    bool finished = false;
};

int EffectiveLoops(int loops, double duration) {
    if (duration <= 0) return 1;  // nothing to repeat: an endless zero-length loop would never yield
    if (loops == 0 || loops < -1) return 1;
    return loops;
}

Phase PhaseOf(double time, double duration, int loops) {
    if (duration <= 0) return {0, 1.0, true};
    if (loops > 0 && time + kTimeSlack >= duration * loops) return {loops - 1, 1.0, true};
    const double q = std::max(0.0, time) / duration;
    const double whole = std::floor(q);
    return {static_cast<int64_t>(whole), q - whole, false};
}

bool Forward(LoopType type, int64_t loop) { return type != LoopType::Yoyo || loop % 2 == 0; }

// Exact at both ends of the first loop, so a tween's last write is its end value bit for bit.
float Mix(float a, float b, float eased, int64_t loop) {
    if (loop == 0) {
        if (eased == 1.0f) return b;
        if (eased == 0.0f) return a;
    }
    return a + (b - a) * (static_cast<float>(loop) + eased);
}

Quat Turn(Quat a, Quat b, float eased) {
    if (eased == 1.0f) return b;
    if (eased == 0.0f) return a;
    return Quat::SlerpUnclamped(a, b, eased);
}

// The change of one loop applied `loops` times, for incremental rotations.
Quat Power(Quat from, Quat to, int64_t loops, bool local) {
    const Quat delta = local ? from.Inverse() * to : to * from.Inverse();
    return Quat::SlerpUnclamped(Quat::Identity(), delta, static_cast<float>(loops));
}

Vec3 AnyPerpendicular(Vec3 v) {
    Vec3 p = Vec3::Cross(v, Vec3::Up());
    if (p.SqrLength() < 1e-8f) p = Vec3::Cross(v, Vec3::Right());
    return p.Normalized();
}

void SetFour(float (&dst)[4], float a, float b = 0, float c = 0, float d = 0) {
    dst[0] = a, dst[1] = b, dst[2] = c, dst[3] = d;
}

}  // namespace

// Keeps records alive (not yet released) while tween code, and the game code it calls, is on the stack.
class TweenService::Scope {
public:
    explicit Scope(TweenService& s) : s_(s) { ++s_.depth_; }
    ~Scope() {
        if (--s_.depth_ == 0) s_.Flush();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    TweenService& s_;
};

TweenService::TweenService(Runtime&) {}

TweenService::~TweenService() = default;

// --- pool ------------------------------------------------------------------------------------------

TweenService::Record* TweenService::Find(uint32_t index, uint32_t generation) {
    if (index >= count_) return nullptr;
    Record& r = At(index);
    if (r.generation != generation) return nullptr;
    if (r.state != TweenState::Waiting && r.state != TweenState::Running) return nullptr;
    return &r;
}

const TweenService::Record* TweenService::Find(uint32_t index, uint32_t generation) const {
    return const_cast<TweenService*>(this)->Find(index, generation);
}

uint32_t TweenService::Acquire(TweenKind kind, float duration, bool pending) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        if (count_ % kChunk == 0) chunks_.push_back(std::make_unique<Record[]>(kChunk));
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

template <class F>
bool TweenService::CallGame(uint32_t index, const char* what, F&& f) {
    try {
        f();
        return true;
    } catch (...) {
        // The name is built only on failure, so a running setter costs no string.
        Runtime::ReportFailure(what, Describe(index), std::current_exception());
        return false;
    }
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

// --- making tweens ---------------------------------------------------------------------------------

namespace {
template <class T>
void CopyIn(float (&dst)[4], T v) {
    if constexpr (std::is_same_v<T, float>) SetFour(dst, v);
    else if constexpr (std::is_same_v<T, Vec2>) SetFour(dst, v.x, v.y);
    else if constexpr (std::is_same_v<T, Vec3>) SetFour(dst, v.x, v.y, v.z);
    else SetFour(dst, v.r, v.g, v.b, v.a);
}
template <class T>
T CopyOut(const float (&src)[4]) {
    if constexpr (std::is_same_v<T, float>) return src[0];
    else if constexpr (std::is_same_v<T, Vec2>) return {src[0], src[1]};
    else if constexpr (std::is_same_v<T, Vec3>) return {src[0], src[1], src[2]};
    else return {src[0], src[1], src[2], src[3]};
}
template <class T>
constexpr TweenKind KindOf() {
    if constexpr (std::is_same_v<T, float>) return TweenKind::Float;
    else if constexpr (std::is_same_v<T, Vec2>) return TweenKind::Vec2;
    else if constexpr (std::is_same_v<T, Vec3>) return TweenKind::Vec3;
    else return TweenKind::Rgba;
}
}  // namespace

#define KV_TWEEN_TO(T)                                                                                   \
    Tween TweenService::To(std::function<T()> getter, std::function<void(T)> setter, T end, float duration, \
                           Object* link) {                                                               \
        const uint32_t i = Acquire(KindOf<T>(), duration);                                               \
        Record& r = At(i);                                                                               \
        r.channel = TweenChannel<T>{std::move(getter), std::move(setter)};                               \
        CopyIn(r.to, end);                                                                               \
        if (link) {                                                                                      \
            r.link.Reset(link);                                                                          \
            r.hasLink = true;                                                                            \
        }                                                                                                \
        return Handle(i);                                                                                \
    }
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
    r.hasTarget = true;
    return Handle(i);
}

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
    At(t.index_).aux = eulerEnd;
    return t;
}

Tween TweenService::LocalRotate(Placement& place, Vec3 localEulerEnd, float duration) {
    Tween t = MakePlacementTween(TweenKind::LocalRotate, place, duration);
    At(t.index_).aux = localEulerEnd;
    return t;
}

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
    r.randomness = Mathf::Clamp(std::isfinite(randomness) ? randomness : 0.0f, 0.0f, 180.0f);
    r.fadeOut = fadeOut;
    return t;
}

kv::Sequence TweenService::Sequence() {
    const uint32_t i = Acquire(TweenKind::Sequence, 0.0f);
    return kv::Sequence(this, i, At(i).generation);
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

// --- the frame -------------------------------------------------------------------------------------

void TweenService::AdvanceTweens(double scaledDt, double unscaledDt) {
    Scope scope(*this);
    active_.insert(active_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    // Tweens made by the code called below go to pending_, so this list holds still.
    const size_t count = active_.size();
    for (size_t k = 0; k < count; ++k) {
        const StepRef e = active_[k];
        const Record* r = Find(e.index, e.generation);
        if (!r || r->parent >= 0) continue;
        AdvanceTop(e.index, r->unscaled ? unscaledDt : scaledDt);
    }
    std::erase_if(active_, [this](const StepRef& e) {
        const Record* r = Find(e.index, e.generation);
        return !r || r->parent >= 0;
    });
}

void TweenService::AdvanceTop(uint32_t index, double dt) {
    Record& r = At(index);
    const uint32_t gen = r.generation;
    if ((r.hasLink && !r.link) || (r.hasTarget && !r.target)) {
        End(index);
        return;
    }
    if (!(dt > 0)) return;  // time stands still: not even the start value is read
    double step = dt;
    if (!r.started) {
        if (r.waited + dt + kTimeSlack < r.delay) {
            r.waited += dt;
            return;
        }
        step = std::max(0.0, r.waited + dt - r.delay);
        r.waited = r.delay;
        if (!StartRecord(index) || !Live(index, gen)) return;
    }
    r.elapsed += step;
    bool finished = false;
    if (r.kind == TweenKind::Sequence) {
        if (!AdvanceSequence(index, finished)) return;
    } else {
        if (!Apply(index, r.elapsed, finished)) return;
    }
    if (finished && Live(index, gen)) Finish(index);
}

bool TweenService::StartRecord(uint32_t index) {
    Record& r = At(index);
    const uint32_t gen = r.generation;
    r.started = true;
    r.state = TweenState::Running;
    r.loops = EffectiveLoops(r.loops, r.duration);
    Placement* p = r.place;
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
            break;
        }
        case TweenKind::LookAt: {
            r.qFrom = p->Rotation();
            const Vec3 dir = r.aux - p->Position();
            r.qTo = dir.SqrLength() < 1e-12f ? r.qFrom : Quat::LookRotation(dir, r.up);
            break;
        }
        case TweenKind::Shake: {
            r.qFrom = p->LocalRotation();
            const int segments = std::max(1, static_cast<int>(std::lround(r.vibrato * r.duration)));
            r.waypoints.assign(static_cast<size_t>(segments) + 1, Vec3::Zero());
            Vec3 dir = Random::OnUnitSphere();
            for (int i = 1; i < segments; ++i) {
                if (i > 1) {
                    // Swing back through the rest rotation, veering off by up to `randomness` degrees.
                    Vec3 axis = Vec3::Cross(dir, Random::OnUnitSphere()).Normalized();
                    if (axis == Vec3::Zero()) axis = AnyPerpendicular(dir);
                    dir = (Quat::AngleAxis(Random::Range(0.0f, r.randomness), axis) * -dir).Normalized();
                }
                const float fade = r.fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(segments) : 1.0f;
                r.waypoints[static_cast<size_t>(i)] = Vec3::Scale(dir, r.aux) * fade;
            }
            break;
        }
        case TweenKind::Callback:
        case TweenKind::Sequence:
            break;
    }
    return true;
}

bool TweenService::Apply(uint32_t index, double localTime, bool& finished) {
    Record& r = At(index);
    const Phase ph = PhaseOf(localTime, r.duration, r.loops);
    finished = ph.finished;
    const bool forward = Forward(r.loopType, ph.loop);
    const double f = forward ? ph.fraction : 1.0 - ph.fraction;
    const float eased = Evaluate(r.ease, static_cast<float>(f));
    const int64_t loop = r.loopType == LoopType::Incremental ? ph.loop : 0;
    return Write(index, eased, loop);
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
            Quat q = Turn(r.qFrom, r.qTo, eased);
            if (loop != 0) q = local ? q * Power(r.qFrom, r.qTo, loop, true) : Power(r.qFrom, r.qTo, loop, false) * q;
            if (local) p->SetLocalRotation(q);
            else p->SetRotation(q);
            return true;
        }
        case TweenKind::LookAt: p->SetRotation(Turn(r.qFrom, r.qTo, eased)); return true;
        case TweenKind::Shake: {
            if (eased <= 0.0f || eased >= 1.0f || r.waypoints.size() < 2) {
                p->SetLocalRotation(r.qFrom);
                return true;
            }
            const size_t segments = r.waypoints.size() - 1;
            const float s = eased * static_cast<float>(segments);
            const size_t seg = std::min(segments - 1, static_cast<size_t>(s));
            const Vec3 offset = Vec3::LerpUnclamped(r.waypoints[seg], r.waypoints[seg + 1], s - float(seg));
            p->SetLocalRotation(r.qFrom * Quat::Euler(offset));
            return true;
        }
        case TweenKind::Callback:
        case TweenKind::Sequence: return true;
    }
    return true;
}

void TweenService::Finish(uint32_t index) {
    Record& r = At(index);
    End(index);  // first, so that the callback sees it ended and may start a new one in its place
    if (r.onComplete) CallGame(index, "tween OnComplete", r.onComplete);
}

// --- sequences -------------------------------------------------------------------------------------

bool TweenService::AdvanceSequence(uint32_t index, bool& finished) {
    Record& s = At(index);
    const uint32_t gen = s.generation;
    const double length = s.duration;
    const Phase ph = PhaseOf(s.elapsed, length, s.loops);
    finished = ph.finished;
    const LoopType type = s.loopType == LoopType::Yoyo ? LoopType::Yoyo : LoopType::Restart;
    // Each loop that ended since the last advance is played out to its end, so its callbacks run.
    while (s.loopIndex < ph.loop) {
        const bool wasForward = Forward(type, s.loopIndex);
        if (!Goto(index, wasForward ? length : 0.0)) return false;
        ++s.loopIndex;
        if (Forward(type, s.loopIndex)) {
            if (type == LoopType::Restart && !Goto(index, 0.0)) return false;  // steps back to their starts
            for (const StepRef& st : s.steps) {
                if (Record* c = Find(st.index, st.generation)) c->stepDone = false;
            }
        }
    }
    const bool forward = Forward(type, ph.loop);
    const double f = forward ? ph.fraction : 1.0 - ph.fraction;
    const double eased =
        s.ease == Ease::Linear ? f : static_cast<double>(Mathf::Clamp01(Evaluate(s.ease, static_cast<float>(f))));
    const double t = eased * length;
    if (!Goto(index, t)) return false;
    return Live(index, gen);
}

bool TweenService::Goto(uint32_t index, double time) {
    Record& s = At(index);
    const uint32_t gen = s.generation;
    const bool forward = time >= s.timelineTime;
    const size_t n = s.steps.size();
    for (size_t k = 0; k < n; ++k) {
        // Forward in the order the steps were added, so that a step ending hands its value to the next
        // one on the same property; backward in reverse, for the same reason.
        const StepRef st = s.steps[forward ? k : n - 1 - k];
        Record* c = Find(st.index, st.generation);
        if (!c) continue;
        if ((c->hasLink && !c->link) || (c->hasTarget && !c->target)) continue;  // its object is gone
        const double span = c->duration * c->loops;
        const double local = time - c->at;
        if (forward) {
            if (local < -kStepSlack) continue;
            if (!c->started) {
                const bool ok = StartRecord(st.index);
                if (!Live(index, gen)) return false;
                if (!ok || !Live(st.index, st.generation)) continue;
            }
            double lc = std::clamp(local, 0.0, span);
            if (lc + kStepSlack >= span) lc = span;  // ends exactly, before its callback runs
            if (lc != c->lastLocal) {
                c->lastLocal = lc;
                bool unused = false;
                const bool ok = Apply(st.index, lc, unused);
                if (!Live(index, gen)) return false;
                if (!ok) continue;
            }
            if (lc == span && !c->stepDone) {
                c->stepDone = true;
                if (c->onComplete) {
                    CallGame(st.index, c->kind == TweenKind::Callback ? "tween callback" : "tween OnComplete",
                             c->onComplete);
                    if (!Live(index, gen)) return false;
                }
            }
        } else {
            if (!c->started) continue;
            const double lc = std::clamp(local, 0.0, span);
            if (lc != c->lastLocal) {
                c->lastLocal = lc;
                bool unused = false;
                Apply(st.index, lc, unused);
                if (!Live(index, gen)) return false;
            }
        }
    }
    s.timelineTime = time;
    return true;
}

void TweenService::AddStep(uint32_t sequence, uint32_t generation, Tween tween, double insertAt, bool join) {
    Record* s = Find(sequence, generation);
    if (!s) return;
    if (s->started) {
        Log::Error("tweens: a step was added to a sequence that has already started; it was left out");
        return;
    }
    Record* c = tween.service_ == this ? Find(tween.index_, tween.generation_) : nullptr;
    if (!c || c->kind == TweenKind::Sequence || c->parent >= 0 || c->started) {
        Log::Error("tweens: only a tween that has not started and is in no sequence can be a step; it was left out");
        return;
    }
    if (c->loops == -1) {
        Log::Warning("tweens: a step of a sequence cannot loop forever; it plays once");
        c->loops = 1;
    }
    c->loops = EffectiveLoops(c->loops, c->duration);
    const double start = join ? s->lastStart : insertAt;
    c->parent = sequence;
    c->at = std::max(0.0, start) + c->delay;
    s->lastStart = std::max(0.0, start);
    s->duration = std::max(s->duration, c->at + c->duration * c->loops);
    s->steps.push_back({tween.index_, tween.generation_});
}

void TweenService::AddCallback(uint32_t sequence, uint32_t generation, std::function<void()> callback) {
    Record* s = Find(sequence, generation);
    if (!s) return;
    if (s->started) {
        Log::Error("tweens: a callback was added to a sequence that has already started; it was left out");
        return;
    }
    const double at = s->duration;
    const uint32_t i = Acquire(TweenKind::Callback, 0.0f, false);
    s = &At(sequence);  // the pool may have grown; the record itself has not moved
    Record& c = At(i);
    c.onComplete = std::move(callback);
    c.parent = sequence;
    c.at = at;
    s->lastStart = at;
    s->steps.push_back({i, c.generation});
}

void TweenService::CompleteNow(uint32_t index, uint32_t gen) {
    Scope scope(*this);
    Record* r = Find(index, gen);
    if (!r) return;
    if (r->parent >= 0) {
        Log::Warning("tweens: Complete on a step of a sequence does nothing; complete the sequence");
        return;
    }
    if ((r->hasLink && !r->link) || (r->hasTarget && !r->target)) {
        End(index);  // its object is gone: nothing to write, nothing to complete
        return;
    }
    if (!r->started) {
        r->waited = r->delay;
        if (!StartRecord(index) || !Live(index, gen)) return;
    }
    if (r->loops == -1) {
        // Forever ends at the end of the current loop.
        const double loop = r->duration > 0 ? std::floor(r->elapsed / r->duration) : 0.0;
        r->loops = static_cast<int>(std::min(loop + 1.0, double(std::numeric_limits<int>::max())));
    }
    r->elapsed = std::max(r->elapsed, r->duration * r->loops);
    bool finished = false;
    if (r->kind == TweenKind::Sequence) {
        if (!AdvanceSequence(index, finished)) return;
    } else {
        if (!Apply(index, r->elapsed, finished)) return;
    }
    if (Live(index, gen)) Finish(index);
}

}  // namespace kv
