#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/services/analytics/AnalyticsParameter.h"

namespace engine {

// The remote analytics client: events by name, without parameters or with named text or number
// parameters. A send that fails throws AnalyticsError. Safe from any thread.
class CloudAnalytics {
public:
    virtual ~CloudAnalytics() = default;

    void LogEvent(std::string_view name) { Send(name, {}); }
    void LogEvent(std::string_view name, std::string_view parameter, std::string_view value) {
        Send(name, {AnalyticsParameter{std::string(parameter), std::string(value)}});
    }
    void LogEvent(std::string_view name, std::string_view parameter, const char* value) {
        LogEvent(name, parameter, std::string_view(value));
    }
    void LogEvent(std::string_view name, std::string_view parameter, double value) {
        Send(name, {AnalyticsParameter{std::string(parameter), value}});
    }
    void LogEvent(std::string_view name, std::string_view parameter, std::int64_t value) {
        Send(name, {AnalyticsParameter{std::string(parameter), value}});
    }
    void LogEvent(std::string_view name, std::string_view parameter, int value) {
        LogEvent(name, parameter, static_cast<std::int64_t>(value));
    }
    void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
        Send(name, parameters);
    }

protected:
    virtual void Send(std::string_view name, const std::vector<AnalyticsParameter>& parameters) = 0;
};

}  // namespace engine
