#pragma once
// The publishing and analytics service: one access point, a ready callback, initialisation with its
// defaults, and notices carrying a level number, of the kinds the game defines (PublishingNotice). The desktop build writes each notice as a JSON
// line to "analytics.jsonl" in the persistent data folder; tests install a recorder.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/runtime.h"

namespace kv {

/// Where notices go.
class PublishingBackend {
public:
    virtual ~PublishingBackend() = default;
    virtual void Notice(const std::string& kind, int level) = 0;
};

/// Appends {"notice": kind, "level": n, "time": unix seconds} lines to a file; failures are logged once.
class FileAnalyticsBackend : public PublishingBackend {
public:
    explicit FileAnalyticsBackend(std::string path) : path_(std::move(path)) {}
    void Notice(const std::string& kind, int level) override;

private:
    std::string path_;
    bool failed_ = false;
};

/// Keeps every notice, for tests.
class RecordingBackend : public PublishingBackend {
public:
    struct Entry {
        std::string kind;
        int level;
        bool operator==(const Entry&) const = default;
    };
    void Notice(const std::string& kind, int level) override { entries.push_back({kind, level}); }
    std::vector<Entry> entries;
};

/// A kind of notice; its name is what the backend records ("level_completed").
struct PublishingNotice {
    std::string_view name;
};

class PublishingSdk {
public:
    /// The single access point; always available.
    static PublishingSdk& Instance();

    /// The callback runs once, on the main thread, in the first frame after initialisation.
    void RegisterReadyCallback(std::function<void()> callback);
    /// Starts the service and returns at once; a second call does nothing.
    void Initialize();
    bool IsInitialized() const { return initialized_; }
    bool IsReady() const { return ready_; }

    /// Hands the notice to the backend at once.
    void Notify(PublishingNotice notice, int level) { Send(std::string(notice.name), level); }

    /// The file backend in the persistent data folder is used unless another one is set.
    void SetBackend(std::shared_ptr<PublishingBackend> backend) { backend_ = std::move(backend); }
    /// Back to the state of a new process (tests).
    void ResetForTests();

    /// Engine use: delivers the ready callback when due.
    void Pump(uint64_t frame);

private:
    void Send(const std::string& kind, int level);

    std::shared_ptr<PublishingBackend> backend_;
    std::function<void()> readyCallback_;
    bool initialized_ = false;
    bool ready_ = false;
    uint64_t readyFrame_ = 0;
};

/// Drives the service from the frame loop of the runtime where it was initialised.
class PublishingPump : public Subsystem {
public:
    /// The platform's callbacks come before the frame's input, as the platform's own events would.
    static constexpr int FramePriority = -300;
    explicit PublishingPump(Runtime& runtime) : runtime_(runtime) {}
    void BeginFrame() override { PublishingSdk::Instance().Pump(runtime_.GetTime().frameCount); }

private:
    Runtime& runtime_;
};

}  // namespace kv
