#pragma once
#include <cstdint>
#include <string>

#include "engine/services/ads/PaidPrecision.h"

namespace engine::ads {

// What one paid impression earned.
struct PaidValue {
    std::int64_t valueMicros = 0;  // millionths of the currency unit
    std::string currencyCode;      // ISO 4217, e.g. "USD"
    PaidPrecision precision = PaidPrecision::Unknown;
    bool operator==(const PaidValue&) const = default;
};

}  // namespace engine::ads
