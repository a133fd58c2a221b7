#pragma once
#include <stdexcept>
#include <string>

namespace engine {

// What a cloud analytics client throws when an event cannot be sent; what() describes why.
class AnalyticsError : public std::runtime_error {
public:
    explicit AnalyticsError(const std::string& description) : std::runtime_error(description) {}
};

}  // namespace engine
