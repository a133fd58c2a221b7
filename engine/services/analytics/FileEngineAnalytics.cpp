/*
 * Writes custom events to a local file and reports the outcome as a result code plus a log line. A
 * nameless event is turned away before the file is touched, so it uses no sequence number.
 */
#include "engine/services/analytics/FileEngineAnalytics.h"

#include "engine/core/Log.h"
#include "engine/storage/Profile.h"

namespace engine {

FileEngineAnalytics::FileEngineAnalytics() : FileEngineAnalytics(Profile::PathOf(DefaultFileName)) {}

FileEngineAnalytics::FileEngineAnalytics(std::filesystem::path file) : lines(std::move(file)) {}

AnalyticsResult FileEngineAnalytics::CustomEvent(std::string_view name,
                                                 const std::map<std::string, AnalyticsValue>& values) {
    if (name.empty()) {
        Log::Warning("engine analytics: a custom event without a name was not recorded");
        return AnalyticsResult::InvalidData;
    }
    nlohmann::json entries = nlohmann::json::object();
    // The visit picks the JSON type from the variant: text becomes a string, both number types
    // stay numbers. No values at all give an empty object.
    for (const auto& [key, value] : values)
        entries[key] = std::visit([](const auto& v) { return nlohmann::json(v); }, value);
    nlohmann::json record = {{"time", JsonLinesFile::UtcTimestamp()}, {"event", name}, {"values", entries}};
    std::string error;
    if (!lines.Append(std::move(record), error)) {
        Log::Error("engine analytics: " + error);
        return AnalyticsResult::NotWritten;
    }
    return AnalyticsResult::Ok;
}

}  // namespace engine
