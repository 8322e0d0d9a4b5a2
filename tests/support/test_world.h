#pragma once
// A runtime with one scene, stepped with a fixed frame length, and a component that records its calls.

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/runtime.h"

namespace kv::test {

/// Appends "<tag>.<Call>" to a shared list for every lifecycle call; optional actions run inside them.
class Recorder : public Component {
    KV_COMPONENT(Recorder)
public:
    static void Describe(Schema<Recorder>& s) {
        s.Field("tag", &Recorder::tag);
        s.Field("other", &Recorder::other);
        s.Field("otherObject", &Recorder::otherObject);
        s.Field("value", &Recorder::value);
    }

    std::string tag = "?";
    Ref<Recorder> other;
    Ref<SceneObject> otherObject;
    int value = 0;
    /// Shared by every recorder, copies included; each TestWorld clears it.
    inline static std::vector<std::string> journal;
    /// Journal lines without the calls that hold any of `dropped`.
    static std::vector<std::string> Without(std::initializer_list<std::string_view> dropped) {
        std::vector<std::string> out;
        for (const auto& line : journal) {
            bool keep = true;
            for (auto d : dropped) keep = keep && line.find(d) == std::string::npos;
            if (keep) out.push_back(line);
        }
        return out;
    }
    /// Journal lines without per-frame calls.
    static std::vector<std::string> LifecycleOnly() { return Without({"Update", "PhysicsStep"}); }
    std::function<void(Recorder&)> onCreate, onEnable, onStart, onUpdate, onPhysicsStep, onLateUpdate, onDisable,
        onDestroy;
    int updates = 0;

    void OnCreate() override { Note("OnCreate", onCreate); }
    void OnEnable() override { Note("OnEnable", onEnable); }
    void OnStart() override { Note("OnStart", onStart); }
    void OnUpdate() override {
        ++updates;
        Note("OnUpdate", onUpdate);
    }
    void OnPhysicsStep() override { Note("OnPhysicsStep", onPhysicsStep); }
    void OnLateUpdate() override { Note("OnLateUpdate", onLateUpdate); }
    void OnDisable() override { Note("OnDisable", onDisable); }
    void OnDestroy() override { Note("OnDestroy", onDestroy); }
    void OnQuit() override { Note("OnQuit", {}); }

private:
    void Note(const char* call, const std::function<void(Recorder&)>& action) {
        journal.push_back(tag + "." + call);
        if (action) action(*this);
    }
};

class TestWorld {
public:
    explicit TestWorld(double frameSeconds = 1.0 / 60.0) : frame(frameSeconds) {
        runtime.MakeCurrent();
        scene = &runtime.CreateScene("Test");
        Recorder::journal.clear();
    }
    ~TestWorld() = default;

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) runtime.Frame(frame);
    }
    /// Steps until at least `seconds` of real time have passed.
    void StepSeconds(double seconds) {
        int n = static_cast<int>(seconds / frame + 0.5);
        Step(n);
    }
    /// Steps frames until `done` holds, giving a loader thread time between frames; false if it never does.
    template <class F>
    bool StepUntil(F done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            Step();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    SceneObject& Create(const std::string& name, Placement* parent = nullptr) {
        return runtime.CreateObject(name, parent);
    }

    LogCapture log;
    Runtime runtime;
    Scene* scene = nullptr;
    double frame;
};

}  // namespace kv::test
