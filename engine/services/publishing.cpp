/*
 * Sends notices to a backend and delivers one ready callback. Initialize fixes the frame from
 * which the service may become ready, and Pump, given the frame count, then fires the callback
 * once; notices do not wait for either.
 */
#include "engine/services/publishing.h"

#include <chrono>
#include <fstream>

#include "engine/core/log.h"
#include "engine/services/persistent_data.h"

namespace kv {

void FileAnalyticsBackend::Notice(const std::string& kind, int level) {
    std::ofstream out(path_, std::ios::app);
    if (!out) {
        if (!failed_) Log::Warning("analytics: cannot append to " + path_);
        failed_ = true;
        return;
    }
    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    out << "{\"notice\":\"" << kind << "\",\"level\":" << level << ",\"time\":" << now.count() << "}\n";
}

PublishingSdk& PublishingSdk::Instance() {
    static PublishingSdk sdk;
    return sdk;
}

void PublishingSdk::RegisterReadyCallback(std::function<void()> callback) { readyCallback_ = std::move(callback); }

void PublishingSdk::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    Runtime* r = Runtime::CurrentOrNull();
    // At frame 10 this gives 11, so the callback cannot run in the frame that called Initialize;
    // without a runtime it is 1.
    readyFrame_ = r ? r->GetTime().frameCount + 1 : 1;
    if (r) r->GetService<PublishingPump>();
}

void PublishingSdk::Pump(uint64_t frame) {
    if (!initialized_ || ready_ || frame < readyFrame_) return;
    ready_ = true;
    if (readyCallback_) {
        // The copy lets the callback register another or reset the service without destroying the
        // function being run.
        auto callback = readyCallback_;
        Runtime::CallUnowned("publishing ready callback", "the publishing service", callback);
    }
}

void PublishingSdk::Send(const std::string& kind, int level) {
    // Chosen at the first notice, so a folder set before then is the one used.
    if (!backend_) {
        backend_ = std::make_shared<FileAnalyticsBackend>((PersistentData::Folder() / "analytics.jsonl").string());
    }
    backend_->Notice(kind, level);
}

void PublishingSdk::ResetForTests() {
    backend_.reset();
    readyCallback_ = nullptr;
    initialized_ = false;
    ready_ = false;
    readyFrame_ = 0;
}

}  // namespace kv
