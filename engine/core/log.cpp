/*
 * Sends each log line to every living capture and, when enabled and at or above the threshold, to
 * stderr. The captures form a stack linked through previous_ with gCapture as its top, so they
 * must be destroyed in reverse order of construction. One mutex guards the chain, the stderr
 * settings and the appends made by Write; the methods that read a capture take no lock.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace kv {
namespace {
std::mutex gMutex;  // the loader thread may log too
LogCapture* gCapture = nullptr;
LogLevel gStderrLevel = LogLevel::Info;
bool gStderrEnabled = true;

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(gMutex);
    // Every nested capture gets its own copy, so an inner one hides nothing from an outer one.
    for (LogCapture* c = gCapture; c; c = c->previous_) {
        c->entries_.push_back({level, std::string(message)});
    }
    if (gStderrEnabled && level >= gStderrLevel) {
        // A string_view need not end in a null character, so the precision bounds what is printed.
        std::fprintf(stderr, "[%s] %.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
    }
}

void Log::SetStderrLevel(LogLevel level) {
    std::lock_guard lock(gMutex);
    gStderrLevel = level;
}

void Log::SetStderrEnabled(bool enabled) {
    std::lock_guard lock(gMutex);
    gStderrEnabled = enabled;
}

LogCapture::LogCapture(bool silenceStderr) : silenced_(silenceStderr) {
    std::lock_guard lock(gMutex);
    previous_ = gCapture;
    gCapture = this;
    // Saved even when not silencing, because the destructor restores it unconditionally; a
    // SetStderrEnabled call made during the capture is undone there.
    previousStderr_ = gStderrEnabled;
    if (silenced_) gStderrEnabled = false;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(gMutex);
    gCapture = previous_;
    gStderrEnabled = previousStderr_;
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& e : entries_) {
        if (e.level == level) out.push_back(e.message);
    }
    return out;
}

size_t LogCapture::Count(LogLevel level) const {
    size_t n = 0;
    for (const auto& e : entries_) n += e.level == level ? 1 : 0;
    return n;
}

// The pieces must all occur in one entry, in any order; an empty list matches any entry of that
// level.
bool LogCapture::Contains(LogLevel level, std::initializer_list<std::string_view> pieces) const {
    for (const auto& e : entries_) {
        if (e.level != level) continue;
        bool all = true;
        for (auto p : pieces) {
            if (e.message.find(p) == std::string::npos) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

}  // namespace kv
