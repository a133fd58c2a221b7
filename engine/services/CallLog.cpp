/*
 * Keeps a list of named calls with their arguments in memory and can mirror each new one to a file
 * as it is recorded. Writers and readers take the same mutex, and readers return copies, so a
 * result stays valid while other threads record.
 */
#include "engine/services/CallLog.h"

#include "engine/core/Log.h"
#include "engine/services/analytics/JsonLinesFile.h"

namespace engine {

CallLog::CallLog() = default;
CallLog::~CallLog() = default;

// Arguments are joined unquoted: "Move" with "1" and "2" gives Move(1, 2).
std::string CallLog::Call::Text() const {
    std::string text = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) text += ", ";
        text += args[i];
    }
    return text + ")";
}

void CallLog::Record(std::string name, std::vector<std::string> args) {
    std::lock_guard lock(mutex);
    if (mirror) {
        // Written under the lock, so the file keeps the calls' order.
        std::string error;
        if (!mirror->Append({{"time", mirrorClock()}, {"call", name}, {"args", args}}, error))
            Log::Warning("call log " + mirror->File().string() + ": " + error);
    }
    // Moved only now, because the mirror above still reads both; a failed mirror write doesn't
    // stop the call being kept.
    calls.push_back(Call{std::move(name), std::move(args)});
}

// Earlier calls are not written to the file. The clock must be callable, as Record invokes it for
// each mirrored call.
void CallLog::MirrorTo(const std::filesystem::path& file, std::function<double()> clock) {
    std::lock_guard lock(mutex);
    mirror = std::make_unique<JsonLinesFile>(file);
    mirrorClock = std::move(clock);
}

std::vector<CallLog::Call> CallLog::Calls() const {
    std::lock_guard lock(mutex);
    return calls;
}

std::vector<CallLog::Call> CallLog::CallsNamed(std::string_view name) const {
    std::lock_guard lock(mutex);
    std::vector<Call> out;
    for (const auto& call : calls)
        if (call.name == name) out.push_back(call);
    return out;
}

std::size_t CallLog::Count(std::string_view name) const {
    std::lock_guard lock(mutex);
    std::size_t n = 0;
    for (const auto& call : calls)
        if (call.name == name) ++n;
    return n;
}

std::vector<std::string> CallLog::Texts() const {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (const auto& call : calls) out.push_back(call.Text());
    return out;
}

// Empties the list in memory only; mirroring goes on.
void CallLog::Clear() {
    std::lock_guard lock(mutex);
    calls.clear();
}

}  // namespace engine
