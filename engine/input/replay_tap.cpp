#include "engine/input/replay_tap.h"

#include <cmath>
#include <cstring>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/math/random.h"

namespace kv {
namespace {

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(T v) {
        Bytes(&v, sizeof v);
    }
};

}  // namespace

uint64_t GameStateCheck(const Runtime& runtime, StateCheckSkip skip) {
    Fnv f;
    f.Add(Random::Global().State());
    const TimeState& t = const_cast<Runtime&>(runtime).GetTime();
    f.Add(t.frameCount);
    f.Add(t.time);
    f.Add(t.timeScale);
    // Every active object once, by its first component (objects without any hold nothing that plays).
    const SceneObject* last = nullptr;
    for (const Component* c : runtime.FindAll<Component>()) {
        const SceneObject* o = &c->Owner();
        if (o == last) continue;
        last = o;
        if (skip && skip(*o)) continue;
        const Vec3 p = o->Place().Position();
        f.Add(p.x);
        f.Add(p.y);
        f.Add(p.z);
    }
    return f.h;
}

void ReplayRecorder::Sampling(InputSystem& input, std::vector<InputEvent>& events) {
    ReplayFrame f;
    f.dt = input.Owner().GetTime().unscaledDeltaTime;
    // On the file's grid before they take effect: a quarter pixel is not felt, and the recorded game
    // plays on exactly what the file holds.
    for (InputEvent& e : events) {
        for (float* v : {&e.position.x, &e.position.y}) {
            const double q = std::round(static_cast<double>(*v) * kReplayPositionSteps) / kReplayPositionSteps;
            if (std::isfinite(q) && std::fabs(q) < 1e9) *v = static_cast<float>(q);
        }
    }
    f.events = events;
    const Vec2 size = input.ScreenSize();
    if (size.x != size_.x || size.y != size_.y) {
        f.resized = true;
        f.screenSize = size_ = size;
    }
    if (frames_ % kReplayCheckEvery == 0) {
        f.checked = true;
        f.check = GameStateCheck(input.Owner(), skip_);
    }
    ++frames_;
    writer_->WriteFrame(f);
}

void ReplayPlayer::Sampling(InputSystem& input, std::vector<InputEvent>& events) {
    events.clear();
    if (Done()) return;
    const ReplayFrame& f = replay_.frames[next_++];
    events = f.events;
    // Every frame: a window's own size may have been put there since (a replay in a window of another size).
    if (f.resized) size_ = f.screenSize;
    if (size_.x > 0) input.SetScreenSize(size_);
    if (f.checked && divergence_.empty()) {
        const uint64_t now = GameStateCheck(input.Owner(), skip_);
        if (now != f.check) {
            divergence_ = "frame " + std::to_string(next_) + " (" + std::to_string(input.Owner().GetTime().unscaledTime) +
                          " s in): the game's state is not the recorded one";
        }
    }
}

}  // namespace kv
