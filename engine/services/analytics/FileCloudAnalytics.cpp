/*
 * Writes cloud events to a local file and can stand in for an unreachable server. Send first uses
 * up a failure requested through FailNext, then checks the names, and only then appends the
 * record; each of these steps reports trouble by throwing AnalyticsError.
 */
#include "engine/services/analytics/FileCloudAnalytics.h"

#include "engine/services/analytics/AnalyticsError.h"
#include "engine/storage/Profile.h"

namespace engine {
namespace {
nlohmann::json ToJson(const AnalyticsValue& value) {
    return std::visit([](const auto& v) { return nlohmann::json(v); }, value);
}
}  // namespace

FileCloudAnalytics::FileCloudAnalytics() : FileCloudAnalytics(Profile::PathOf(DefaultFileName)) {}

FileCloudAnalytics::FileCloudAnalytics(std::filesystem::path file) : lines(std::move(file)) {}

void FileCloudAnalytics::FailNext(int count, std::string reason) {
    std::lock_guard lock(mutex);
    // Replaces what is left of an earlier request instead of adding to it; zero or a negative
    // count cancels it.
    failures = count > 0 ? count : 0;
    failureReason = std::move(reason);
}

void FileCloudAnalytics::Send(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
    {
        // Guards only the failure counter and reason; the lock is released before the file is
        // written.
        std::lock_guard lock(mutex);
        if (failures > 0) {
            --failures;
            throw AnalyticsError(failureReason);
        }
    }
    if (name.empty()) throw AnalyticsError("cloud analytics event has no name");
    nlohmann::json params = nlohmann::json::object();
    for (const auto& parameter : parameters) {
        if (parameter.name.empty())
            throw AnalyticsError("cloud analytics event \"" + std::string(name) + "\" has a parameter without a name");
        // A repeated parameter name keeps its last value.
        params[parameter.name] = ToJson(parameter.value);
    }
    nlohmann::json record = {{"time", JsonLinesFile::UtcTimestamp()}, {"event", name}, {"params", params}};
    std::string error;
    if (!lines.Append(std::move(record), error)) throw AnalyticsError("cloud analytics: " + error);
}

}  // namespace engine
