/*
 * Sends each log line to stderr, to an optional file and to the registered sinks, under one mutex,
 * so that lines from several threads do not mix and the outputs see the same order. OpenFile moves
 * an existing file aside before it starts a fresh one. LogCapture registers itself as a sink and
 * collects lines in a list, under a lock of its own, for as long as it lives.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <system_error>

namespace engine {
namespace {
// Built on first use, so that logging from another file's static initialiser finds it ready.
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
std::map<int, Log::Sink>& Sinks() {
    static std::map<int, Log::Sink> sinks;
    return sinks;
}
std::atomic<bool> echo{true};
std::atomic<LogLevel> echoLevel{LogLevel::Info};
int nextSink = 1;
// Guarded by SinkMutex.
std::FILE* file = nullptr;
std::filesystem::path fileName;

const char* Prefix(LogLevel level) {
    return level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    Line line{level, std::string(text)};
    std::lock_guard lock(SinkMutex());
    if (echo.load() && level >= echoLevel.load())
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    if (file) {
        // Flushed per line so that the file still tells what happened after a crash.
        std::fprintf(file, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
        std::fflush(file);
    }
    // Sinks run with the lock held and the mutex is not recursive, so a sink must not write a log
    // line or add or remove sinks. They get lines of every level; the echo level filters stderr
    // alone.
    for (auto& [id, sink] : Sinks()) sink(line);
}

void Log::SetEcho(bool on) { echo.store(on); }

void Log::SetEchoLevel(LogLevel least) { echoLevel.store(least); }

std::filesystem::path Log::PreviousOf(const std::filesystem::path& f) {
    // The mark goes before the extension: logs/game.log becomes logs/game.previous.log.
    return f.parent_path() / (f.stem().string() + ".previous" + f.extension().string());
}

bool Log::OpenFile(const std::filesystem::path& f, std::string* error) {
    std::lock_guard lock(SinkMutex());
    // Closed before anything can fail, so after a false return no file is open and File() is
    // empty.
    if (file) std::fclose(file);
    file = nullptr;
    fileName.clear();
    std::error_code code;
    if (std::filesystem::exists(f, code)) {
        std::filesystem::rename(f, PreviousOf(f), code);
        // Leaves before the fopen below, whose "w" would empty the log that could not be moved.
        if (code) {
            if (error) *error = "the last run's log cannot be kept as " + PreviousOf(f).string() + ": " + code.message();
            return false;
        }
    }
    file = std::fopen(f.c_str(), "w");
    if (!file) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    fileName = f;
    return true;
}

void Log::CloseFile() {
    std::lock_guard lock(SinkMutex());
    if (file) std::fclose(file);
    file = nullptr;
    fileName.clear();
}

std::filesystem::path Log::File() {
    std::lock_guard lock(SinkMutex());
    return fileName;
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    int id = nextSink++;
    Sinks()[id] = std::move(sink);
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(SinkMutex());
    Sinks().erase(id);
}

LogCapture::LogCapture() {
    sinkId = Log::AddSink([this](const Log::Line& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
}

// Waits for the lock that Write holds while calling sinks, so once this returns the lambda, which
// holds this, is neither running nor able to start.
LogCapture::~LogCapture() { Log::RemoveSink(sinkId); }

std::vector<Log::Line> LogCapture::Lines() const {
    std::lock_guard lock(mutex);
    return lines;
}

std::vector<std::string> LogCapture::Texts() const {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (auto& l : lines) out.push_back(l.text);
    return out;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::ContainsPart(std::string_view part) const {
    std::lock_guard lock(mutex);
    for (auto& l : lines)
        if (l.text.find(part) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mutex);
    int n = 0;
    for (auto& l : lines)
        if (l.text == text) ++n;
    return n;
}

int LogCapture::CountPart(std::string_view part) const {
    std::lock_guard lock(mutex);
    int n = 0;
    for (auto& l : lines)
        if (l.text.find(part) != std::string::npos) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex);
    lines.clear();
}

}  // namespace engine
