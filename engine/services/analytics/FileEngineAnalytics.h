#pragma once
#include <filesystem>

#include "engine/services/analytics/EngineAnalytics.h"
#include "engine/services/analytics/JsonLinesFile.h"

namespace engine {

// The engine analytics of this platform: each custom event becomes one JSON line
// {"time", "event", "values": {key: value}, "seq"} in a file of the profile folder.
class FileEngineAnalytics : public EngineAnalytics {
public:
    static constexpr const char* DefaultFileName = "engine_analytics.jsonl";

    // Writes to DefaultFileName in the profile folder.
    FileEngineAnalytics();
    explicit FileEngineAnalytics(std::filesystem::path file);

    const std::filesystem::path& File() const { return lines.File(); }
    // An event without a name is InvalidData and a file that cannot be written NotWritten; both
    // are logged.
    AnalyticsResult CustomEvent(std::string_view name, const std::map<std::string, AnalyticsValue>& values) override;

private:
    JsonLinesFile lines;
};

}  // namespace engine
