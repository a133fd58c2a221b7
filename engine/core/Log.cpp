#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <map>

namespace engine {
namespace {
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
std::map<int, Log::Sink>& Sinks() {
    static std::map<int, Log::Sink> sinks;
    return sinks;
}
std::atomic<bool> echo{true};
int nextSink = 1;
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    Line line{level, std::string(text)};
    std::lock_guard lock(SinkMutex());
    if (echo.load()) {
        const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
    for (auto& [id, sink] : Sinks()) sink(line);
}

void Log::SetEcho(bool on) { echo.store(on); }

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

void LogCapture::Clear() {
    std::lock_guard lock(mutex);
    lines.clear();
}

}  // namespace engine
