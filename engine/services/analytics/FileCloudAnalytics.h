#pragma once
#include <filesystem>
#include <mutex>
#include <string>

#include "engine/services/analytics/CloudAnalytics.h"
#include "engine/services/analytics/JsonLinesFile.h"

namespace engine {

// The cloud analytics of this platform: each event becomes one JSON line
// {"time", "event", "params": {name: value}, "seq"} in a file of the profile folder.
class FileCloudAnalytics : public CloudAnalytics {
public:
    static constexpr const char* DefaultFileName = "cloud_analytics.jsonl";

    // Writes to DefaultFileName in the profile folder.
    FileCloudAnalytics();
    explicit FileCloudAnalytics(std::filesystem::path file);

    const std::filesystem::path& File() const { return lines.File(); }
    // The next count sends throw AnalyticsError with reason instead of writing (a client that
    // cannot reach its server).
    void FailNext(int count, std::string reason = "cloud analytics is not reachable");

protected:
    // Throws AnalyticsError for an empty event or parameter name, a failure asked for with
    // FailNext, or a file that cannot be written.
    void Send(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override;

private:
    JsonLinesFile lines;
    std::mutex mutex;
    int failures = 0;
    std::string failureReason;
};

}  // namespace engine
