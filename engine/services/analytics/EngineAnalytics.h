#pragma once
#include <map>
#include <string>
#include <string_view>

#include "engine/services/analytics/AnalyticsParameter.h"
#include "engine/services/analytics/AnalyticsResult.h"

namespace engine {

// The engine's own analytics: a custom event with a dictionary of values. Never throws.
// Safe from any thread.
class EngineAnalytics {
public:
    virtual ~EngineAnalytics() = default;
    virtual AnalyticsResult CustomEvent(std::string_view name, const std::map<std::string, AnalyticsValue>& values) = 0;
};

}  // namespace engine
