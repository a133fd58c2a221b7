#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The one log of the program. Lines go to standard error unless muted, and to every capture.
// Safe to call from any thread.
class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Standard error on or off (tests keep it off unless asked).
    static void SetEcho(bool on);

    struct Line {
        LogLevel level;
        std::string text;
    };
    using Sink = std::function<void(const Line&)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Collects the log's lines while it lives; tests assert on them.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Log::Line> Lines() const;
    std::vector<std::string> Texts() const;
    bool Contains(std::string_view text) const;      // some line equals text
    bool ContainsPart(std::string_view part) const;  // some line contains part
    int Count(std::string_view text) const;
    void Clear();

private:
    mutable std::mutex mutex;
    std::vector<Log::Line> lines;
    int sinkId;
};

}  // namespace engine
