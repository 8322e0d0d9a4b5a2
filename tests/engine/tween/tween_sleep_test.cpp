// Sleeping tweens (waiting out a delay, or for the end they alone write) leave the frame's pass until
// they may be due. Each scenario is played twice, once with every tween advanced every frame and once
// with sleepers, and everything the game can see must be the same: callbacks and their frames and order,
// the values written (bits), Elapsed (bits), IsActive and ActiveCount.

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

struct Trace {
    std::vector<std::string> lines;
    size_t mostAsleep = 0;  // not compared: shows that the sleeping run slept at all
    int frame = 0;
    void Note(const std::string& s) { lines.push_back(std::to_string(frame) + ": " + s); }
};

std::string Bits(float v) { return std::to_string(std::bit_cast<uint32_t>(v)); }
std::string Bits(Vec3 v) { return Bits(v.x) + "," + Bits(v.y) + "," + Bits(v.z); }

/// Frame lengths that vary a little, as a real frame's do.
class Frames {
public:
    Frames(TestWorld& w, Trace& t, double shortest, double longest) : w_(w), t_(t), lo_(shortest), hi_(longest) {}
    void Step(int n, const std::function<void()>& eachFrame = {}) {
        for (int i = 0; i < n; ++i) {
            state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
            const double u = static_cast<double>(state_ >> 11) * 0x1p-53;
            ++t_.frame;
            w_.runtime.Frame(lo_ + (hi_ - lo_) * u);
            TweenService& s = w_.runtime.GetService<TweenService>();
            t_.mostAsleep = std::max(t_.mostAsleep, s.SleepingCount());
            if (eachFrame) eachFrame();
        }
    }

private:
    TestWorld& w_;
    Trace& t_;
    double lo_, hi_;
    uint64_t state_ = 12345;
};

/// A float tween whose writes and completion are noted.
Tween Noted(Trace& t, const std::string& name, float duration, bool endsOnly, std::shared_ptr<float> value = nullptr) {
    if (!value) value = std::make_shared<float>(0.0f);
    Tween tw = Tweens::To([value] { return *value; },
                          [&t, value, name](float v) {
                              *value = v;
                              t.Note(name + " writes " + Bits(v));
                          },
                          1.0f + duration, duration)
                   .OnComplete([&t, name] { t.Note(name + " completes"); });
    tw.SetEndsOnly(endsOnly);
    return tw;
}

void NoteState(Trace& t, const std::vector<std::pair<std::string, Tween>>& tweens) {
    std::string line;
    for (const auto& [name, tw] : tweens) line += name + (tw.IsActive() ? "+" + Bits(tw.Elapsed()) : "-") + " ";
    line += "count " + std::to_string(Tweens::Service().ActiveCount());
    t.Note(line);
}

using Scenario = std::function<void(TestWorld&, Trace&)>;

Trace Play(const Scenario& scenario, bool sleeping) {
    TestWorld w(1.0 / 60.0);
    w.runtime.GetService<TweenService>().SetSleeping(sleeping);
    Trace t;
    scenario(w, t);
    return t;
}

struct Case {
    const char* name;
    Scenario play;
};

const Case kCases[] = {
    {"tweens due in the same frame complete in creation order, the waiting ones among them",
     [](TestWorld& w, Trace& t) {
         Frames f(w, t, 0.012, 0.021);
         std::vector<std::pair<std::string, Tween>> all;
         const float durations[] = {0.5f, 0.3f, 0.5f, 0.1f, 0.5f, 0.3f, 0.25f, 0.5f, 0.3f, 0.45f};
         for (int i = 0; i < 10; ++i) {
             const std::string name = "t" + std::to_string(i);
             Tween tw = Noted(t, name, durations[i], i % 4 != 3);  // every fourth writes each frame
             if (i % 3 == 0) tw.SetDelay(0.2f);
             all.push_back({name, tw});
         }
         f.Step(5);
         // Made later, due earlier: still after the older ones of its frame.
         all.push_back({"late", Noted(t, "late", 0.2f, true)});
         f.Step(60, [&] {
             if (t.frame % 7 == 0) NoteState(t, all);
         });
         NoteState(t, all);
     }},
    {"a long sleep over many small frames ends in the frame it would",
     [](TestWorld& w, Trace& t) {
         Frames f(w, t, 0.0009, 0.0013);  // some 2800 frames for 3 s: more than the lengths kept
         std::vector<std::pair<std::string, Tween>> all;
         all.push_back({"3s", Noted(t, "3s", 3.0f, true)});
         Tween waits = Noted(t, "waits", 0.5f, true);
         waits.SetDelay(2.5f);
         all.push_back({"waits", waits});
         all.push_back({"6s", Noted(t, "6s", 6.0f, true)});  // beyond the wheel's reach at first
         Tween forever = Noted(t, "forever", 0.7f, true);
         forever.SetLoops(-1, LoopType::Yoyo);
         all.push_back({"forever", forever});
         f.Step(6500, [&] {
             if (t.frame % 1000 == 0) NoteState(t, all);
         });
         NoteState(t, all);
         forever.Kill();
         NoteState(t, all);
     }},
    {"a sleeper whose object is destroyed ends at its turn of the pass",
     [](TestWorld& w, Trace& t) {
         Frames f(w, t, 0.015, 0.018);
         SceneObject& a = w.Create("A");
         SceneObject& b = w.Create("B");
         SceneObject& c = w.Create("C");
         auto& label = c.AddComponent<Recorder>();
         std::vector<std::pair<std::string, Tween>> all;
         Tween early = Tweens::Move(b.Place(), {1, 2, 3}, 1.0f).SetEndsOnly();
         all.push_back({"earlyOnB", early});
         // Its completion destroys B in the middle of the pass: the one made before it ends next frame,
         // the one made after it in this one.
         all.push_back({"destroysB", Noted(t, "destroysB", 0.3f, true)});
         Tween(all.back().second).OnComplete([&t, &b] {
             t.Note("destroys B");
             DestroyNow(b);
         });
         all.push_back({"lateOnB", Tweens::LookAt(b.Place(), {4, 0, 4}, 1.0f).SetEndsOnly()});
         all.push_back({"onA", Tweens::Scale(a.Place(), 2.0f, 1.0f).SetEndsOnly()});
         Tween linked = Noted(t, "linked", 1.0f, true);
         linked.SetLink(label);
         all.push_back({"linked", linked});
         Tween waitingOnA = Tweens::Move(a.Place(), {5, 5, 5}, 0.2f).SetEndsOnly();
         waitingOnA.SetDelay(0.5f);
         all.push_back({"waitingOnA", waitingOnA});
         all.push_back({"survivor", Noted(t, "survivor", 0.8f, true)});
         // A tween linked, within the pass and before its turn, to an object already destroyed.
         auto token = std::make_shared<Object>();
         w.runtime.DestroyNow(*token);
         Tween relinker = Noted(t, "relinker", 0.25f, true);
         all.push_back({"relinker", relinker});
         Tween relinked = Noted(t, "relinked", 1.0f, false);
         all.push_back({"relinked", relinked});
         relinker.OnComplete([&t, relinked, token]() mutable {
             t.Note("relinks");
             relinked.SetLink(*token);
         });
         f.Step(25, [&] { NoteState(t, all); });
         Destroy(a);  // at the end of the next frame
         f.Step(3, [&] { NoteState(t, all); });
         DestroyNow(label);
         f.Step(40, [&] { NoteState(t, all); });
     }},
    {"pauses, real time and a sleeper touched by the game",
     [](TestWorld& w, Trace& t) {
         Frames f(w, t, 0.014, 0.019);
         SceneObject& ship = w.Create("Ship");
         std::vector<std::pair<std::string, Tween>> all;
         all.push_back({"scaled", Noted(t, "scaled", 0.6f, true)});
         all.push_back({"real", Noted(t, "real", 0.6f, true).SetUnscaled()});
         all.push_back({"goesReal", Noted(t, "goesReal", 0.9f, true)});
         all.push_back({"loops", Noted(t, "loops", 0.2f, true)});
         all.push_back({"killed", Noted(t, "killed", 1.0f, true)});
         all.push_back({"completed", Noted(t, "completed", 1.0f, true)});
         Tween delayed = Noted(t, "delayed", 0.2f, true);
         delayed.SetDelay(1.0f);
         all.push_back({"delayed", delayed});
         Tween move = Tweens::Move(ship.Place(), {10, 0, 0}, 1.5f).SetEndsOnly();
         all.push_back({"move", move});
         f.Step(10, [&] { NoteState(t, all); });
         Time::SetTimeScale(0);
         f.Step(8, [&] { NoteState(t, all); });
         Time::SetTimeScale(0.5f);
         f.Step(6, [&] { NoteState(t, all); });
         Time::SetTimeScale(1);
         Tween(all[2].second).SetUnscaled();
         Tween(all[3].second).SetLoops(3);
         all[4].second.Kill(true);
         all[5].second.Complete();
         delayed.SetDelay(0.1f);  // still waiting: a new delay counts from its start
         // A move starting on the ship reads where the sleeping one stands.
         Tween again = Tweens::Move(ship.Place(), {0, 0, 10}, 0.5f);
         again.OnComplete([&t, &ship] { t.Note("ship at " + Bits(ship.Place().Position())); });
         all.push_back({"again", again});
         f.Step(1, [&] { t.Note("ship at " + Bits(ship.Place().Position())); });
         f.Step(80, [&] { NoteState(t, all); });
     }},
    {"a tween covered by a newer one on the same value sleeps until that one ends",
     [](TestWorld& w, Trace& t) {
         Frames f(w, t, 0.014, 0.019);
         SceneObject& ship = w.Create("Ship");
         auto colour = std::make_shared<float>(0.0f);
         std::vector<std::pair<std::string, Tween>> all;
         all.push_back({"slow", Tweens::Move(ship.Place(), {10, 0, 0}, 2.0f)});
         all.push_back({"fadeSlow", Noted(t, "fadeSlow", 1.5f, false, colour).SetWrites(colour.get())});
         f.Step(5, [&] { t.Note("ship at " + Bits(ship.Place().Position())); });
         all.push_back({"quick", Tweens::Move(ship.Place(), {0, 0, 5}, 0.3f)});
         all.push_back({"fadeQuick", Noted(t, "fadeQuick", 0.3f, false, colour).SetWrites(colour.get())});
         Tween killed = Tweens::Move(ship.Place(), {0, 3, 0}, 1.0f);
         all.push_back({"killed", killed});
         f.Step(12, [&] { t.Note("ship at " + Bits(ship.Place().Position())); });
         killed.Kill();  // the ones it covered write again
         f.Step(40, [&] {
             t.Note("ship at " + Bits(ship.Place().Position()));
             NoteState(t, all);
         });
     }},
};

TEST(TweenSleep, WhatTheGameSeesIsAsIfEveryTweenWereAdvancedEveryFrame) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Trace awake = Play(c.play, false);
        const Trace sleeping = Play(c.play, true);
        EXPECT_EQ(awake.mostAsleep, 0u);
        EXPECT_GT(sleeping.mostAsleep, 2u);
        ASSERT_EQ(sleeping.lines.size(), awake.lines.size());
        for (size_t i = 0; i < awake.lines.size(); ++i) ASSERT_EQ(sleeping.lines[i], awake.lines[i]) << "line " << i;
        EXPECT_GT(awake.lines.size(), 10u);
    }
}

}  // namespace
}  // namespace kv::test
