// Tweens that write only their ends: each scenario is played twice, once writing every value and once
// with SetEndsOnly, and what the tweens' own reads and ends see must be the same bit for bit.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/tween/tween_service.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

std::vector<uint32_t> Bits(std::initializer_list<float> values) {
    std::vector<uint32_t> out;
    for (float v : values) out.push_back(std::bit_cast<uint32_t>(v));
    return out;
}
std::vector<uint32_t> Bits(Quat q) { return Bits({q.x, q.y, q.z, q.w}); }
std::vector<uint32_t> Bits(Vec3 v) { return Bits({v.x, v.y, v.z}); }

/// What one run of a scenario leaves: the values noted at its checkpoints, in order.
struct Trace {
    std::vector<std::vector<uint32_t>> values;
    std::vector<std::string> events;
    int setterCalls = 0;
};

/// A ship on a turning parent, stepped at 0.05 s; `play` makes the tweens (passing whether they write only
/// their ends) and notes values into the trace as the frames go by.
using Scenario = std::function<void(TestWorld&, SceneObject& ship, bool endsOnly, Trace&)>;

Trace Play(const Scenario& scenario, bool endsOnly) {
    TestWorld w(0.05);
    SceneObject& parent = w.Create("Parent");
    SceneObject& ship = w.Create("Ship");
    ship.Place().SetParent(&parent.Place(), false);
    ship.Place().SetLocalPosition({1, 0, 2});
    Trace t;
    scenario(w, ship, endsOnly, t);
    return t;
}

/// Turns the parent a little each frame, so that a world rotation written late differs from one written
/// on time unless the writes are the same.
void StepTurning(TestWorld& w, SceneObject& ship, int frames) {
    Placement& parent = *ship.Place().Parent();
    for (int i = 0; i < frames; ++i) {
        parent.SetRotation(Quat::Euler(0, 7, 0) * parent.Rotation());
        parent.SetPosition(parent.Position() + Vec3{0.25f, 0, 0});
        w.Step();
    }
}

struct Case {
    const char* name;
    Scenario play;
};

const Case kCases[] = {
    {"a turn ends on the same rotation in the same frame",
     [](TestWorld& w, SceneObject& ship, bool endsOnly, Trace& t) {
         auto frame = std::make_shared<int>(0);
         Tween turn = Tweens::LookAt(ship.Place(), {5, 0, 9}, 0.5f).OnComplete([&t, &ship, frame] {
             t.events.push_back("done in frame " + std::to_string(*frame));
             t.values.push_back(Bits(ship.Place().Rotation()));
         });
         turn.SetEndsOnly(endsOnly);
         for (*frame = 1; *frame <= 12; ++*frame) StepTurning(w, ship, 1);
         t.values.push_back(Bits(ship.Place().LocalRotation()));
     }},
    {"a turn started while another runs starts from where the first stands",
     [](TestWorld& w, SceneObject& ship, bool endsOnly, Trace& t) {
         Tweens::LookAt(ship.Place(), {5, 0, 9}, 0.5f).SetEndsOnly(endsOnly);
         StepTurning(w, ship, 4);
         // Written every frame, so each frame shows it: the first one's ends-only form must have handed
         // it the same start.
         Tweens::LookAt(ship.Place(), {-6, 0, 3}, 0.5f).SetEase(Ease::InOutSine);
         for (int i = 0; i < 12; ++i) {
             StepTurning(w, ship, 1);
             t.values.push_back(Bits(ship.Place().Rotation()));
         }
     }},
    {"a delayed move made before a newer one reads what the older ones wrote in its frame",
     [](TestWorld& w, SceneObject& ship, bool endsOnly, Trace& t) {
         Tweens::Move(ship.Place(), {4, 1, -3}, 1.0f).SetEndsOnly(endsOnly);
         // Relative, so where it ends shows where it read the ship: after the first one's write of its
         // frame, before the newer one's.
         Tweens::Move(ship.Place(), {0, 2, 0}, 0.5f).SetDelay(0.2f).SetRelative().OnComplete([&t, &ship] {
             t.values.push_back(Bits(ship.Place().Position()));
         });
         Tweens::Move(ship.Place(), {-5, 0, 5}, 1.0f).SetEase(Ease::InCubic).SetEndsOnly(endsOnly);
         Tweens::MoveY(ship.Place(), 3.0f, 0.8f).SetEndsOnly(endsOnly);
         w.Step(25);
     }},
    {"a move killed half-way stands where it was",
     [](TestWorld& w, SceneObject& ship, bool endsOnly, Trace& t) {
         Tween move = Tweens::Move(ship.Place(), {4, 1, -3}, 1.0f).SetEndsOnly(endsOnly);
         w.Step(7);
         move.Kill();
         t.values.push_back(Bits(ship.Place().Position()));
         w.Step(3);
         t.values.push_back(Bits(ship.Place().Position()));
     }},
    {"an older move killed under a newer one leaves the newer one's value",
     [](TestWorld& w, SceneObject& ship, bool endsOnly, Trace& t) {
         Tween older = Tweens::Move(ship.Place(), {4, 1, -3}, 1.0f).SetEndsOnly(endsOnly);
         Tweens::Move(ship.Place(), {-2, 0, 6}, 1.0f).SetEase(Ease::Linear).SetEndsOnly(endsOnly);
         w.Step(5);
         older.Kill();
         // Relative: it reads where the ship stands once the older one is gone.
         Tweens::Move(ship.Place(), {0, 1, 0}, 0.2f).SetRelative().OnComplete([&t, &ship] {
             t.values.push_back(Bits(ship.Place().Position()));
         });
         w.Step(5);
     }},
    {"a looping rotation killed by Tweens::Kill stands where it was",
     [](TestWorld& w, SceneObject& ship, bool endsOnly, Trace& t) {
         Tweens::LocalRotate(ship.Place(), {0, 90, 30}, 0.3f).SetLoops(-1, LoopType::Yoyo).SetEndsOnly(endsOnly);
         StepTurning(w, ship, 9);
         t.events.push_back("killed " + std::to_string(Tweens::Kill(ship)));
         t.values.push_back(Bits(ship.Place().LocalRotation()));
     }},
    {"a setter tween ends on its value in the same frame, and one made after it reads that",
     [](TestWorld& w, SceneObject& ship, bool endsOnly, Trace& t) {
         auto value = std::make_shared<float>(2.0f);
         auto get = [value] { return *value; };
         auto set = [value](float v) { *value = v; };
         Tweens::To(get, set, 10.0f, 0.3f, &ship).SetEase(Ease::InOutCubic).SetEndsOnly(endsOnly).OnComplete([&] {
             Tweens::To(get, set, -1.0f, 0.4f, &ship).SetEndsOnly(endsOnly).SetRelative();
         });
         w.Step(6);  // the first has just ended
         t.values.push_back(Bits({*value}));
         w.Step(10);
         t.values.push_back(Bits({*value}));
     }},
};

TEST(TweenEndsOnly, EveryReadAndEveryEndIsAsIfEveryValueHadBeenWritten) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Trace all = Play(c.play, false);
        const Trace ends = Play(c.play, true);
        ASSERT_FALSE(all.values.empty());
        EXPECT_EQ(ends.values, all.values);
        EXPECT_EQ(ends.events, all.events);
    }
}

TEST(TweenEndsOnly, InBetweenNothingIsWrittenAndTheEndIsWrittenOnce) {
    // A getter is game code: in between it reads the last write, here the start.
    TestWorld w(0.1);
    SceneObject& ship = w.Create("Ship");
    int writes = 0, done = 0;
    float value = 0;
    Tweens::To([&] { return value; }, [&](float v) { value = v, ++writes; }, 1.0f, 1.0f)
        .SetEndsOnly()
        .OnComplete([&] { ++done; });
    Tweens::Move(ship.Place(), {0, 5, 0}, 1.0f).SetEndsOnly();
    w.Step(5);
    float seen = -1;
    Tweens::To([&] { return seen = value; }, [](float) {}, 0.0f, 0.1f);
    w.Step(4);
    EXPECT_EQ(seen, 0.0f);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(ship.Place().Position(), Vec3::Zero());
    w.Step(1);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ship.Place().Position(), (Vec3{0, 5, 0}));
}

TEST(TweenEndsOnly, ManyPlacementsDeferringAndStartingAgainKeepTheirOwnValues) {
    // More placements than the service's first table holds, ending and starting over in a mixed order.
    auto play = [](bool endsOnly) {
        TestWorld w(0.05);
        std::vector<SceneObject*> ships;
        for (int i = 0; i < 400; ++i) ships.push_back(&w.Create("Ship" + std::to_string(i)));
        for (int i = 0; i < 400; ++i) {
            const float d = 0.2f + 0.05f * static_cast<float>(i % 13);
            Tweens::Move(ships[i]->Place(), {float(i), float(i % 7), 1}, d).SetEndsOnly(endsOnly);
        }
        std::vector<std::vector<uint32_t>> seen;
        for (int frame = 0; frame < 30; ++frame) {
            if (frame % 3 == 1) {
                for (int i = frame; i < 400; i += 11) {
                    // Relative: where it ends depends on where it read the ship at its start.
                    Tweens::Move(ships[i]->Place(), {-1, float(frame), 2}, 0.3f)
                        .SetRelative()
                        .SetEndsOnly(endsOnly && i % 2 == 0);
                }
            }
            w.Step();
        }
        w.Step(10);  // every tween has ended
        for (SceneObject* s : ships) seen.push_back(Bits(s->Place().Position()));
        return seen;
    };
    EXPECT_EQ(play(true), play(false));
}

}  // namespace
}  // namespace kv::test
