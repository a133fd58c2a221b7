#pragma once
#include <string_view>

namespace engine::ads {

// How exact a paid event's value is.
enum class PaidPrecision {
    Unknown = 0,
    Estimated = 1,
    PublisherProvided = 2,
    Precise = 3,
};

// "Unknown", "Estimated", "PublisherProvided", "Precise".
constexpr std::string_view PaidPrecisionName(PaidPrecision precision) {
    switch (precision) {
        case PaidPrecision::Unknown: return "Unknown";
        case PaidPrecision::Estimated: return "Estimated";
        case PaidPrecision::PublisherProvided: return "PublisherProvided";
        case PaidPrecision::Precise: return "Precise";
    }
    return "Unknown";
}

}  // namespace engine::ads
