#pragma once
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The one log of the program. Every line goes to the log file (when one is open) and to every
// capture; standard error gets the lines at or above the echo level unless muted.
// Safe to call from any thread.
class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Standard error on or off (tests keep it off unless asked).
    static void SetEcho(bool on);
    // The least level standard error shows (Info: every line, the default).
    static void SetEchoLevel(LogLevel least);

    // Writes every later line to file, flushed line by line. A file already there is first
    // renamed to PreviousOf(file), replacing the one before it. False (nothing open) when the
    // file cannot be created; the reason is in *error.
    static bool OpenFile(const std::filesystem::path& file, std::string* error = nullptr);
    static void CloseFile();
    static std::filesystem::path File();  // empty while no file is open
    // "<folder>/<stem>.previous<extension>": where OpenFile keeps the last run's log.
    static std::filesystem::path PreviousOf(const std::filesystem::path& file);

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
    int CountPart(std::string_view part) const;      // lines that contain part
    void Clear();

private:
    mutable std::mutex mutex;
    std::vector<Log::Line> lines;
    int sinkId;
};

}  // namespace engine
