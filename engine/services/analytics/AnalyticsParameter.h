#pragma once
#include <cstdint>
#include <string>
#include <variant>

namespace engine {

// A value an analytics back end accepts: a text, a whole number or a number.
using AnalyticsValue = std::variant<std::string, std::int64_t, double>;

// One named parameter of a cloud analytics event.
struct AnalyticsParameter {
    std::string name;
    AnalyticsValue value;
};

}  // namespace engine
