#pragma once
// The engine's log: info, warning and error lines to stderr and to an in-memory sink that tests read.

#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    /// Lines below this level are not written to stderr (the in-memory sink keeps everything).
    static void SetStderrLevel(LogLevel level);
    static void SetStderrEnabled(bool enabled);
};

/// Collects every log line written while it lives; nests. Main thread only.
class LogCapture {
public:
    explicit LogCapture(bool silenceStderr = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    std::vector<std::string> Messages(LogLevel level) const;
    size_t Count(LogLevel level) const;
    /// True when some line of that level contains every one of the given pieces.
    bool Contains(LogLevel level, std::initializer_list<std::string_view> pieces) const;
    void Clear() { entries_.clear(); }

private:
    friend class Log;
    std::vector<LogEntry> entries_;
    LogCapture* previous_ = nullptr;
    bool silenced_ = false;
    bool previousStderr_ = true;
};

}  // namespace kv
