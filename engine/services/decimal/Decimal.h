#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/decimal/NumberFormat.h"

namespace engine {

// A base-10 number: a 96-bit unsigned coefficient, a sign and a power-of-ten scale of 0 to 28,
// value = coefficient / 10^scale. Addition is exact as long as the result fits (otherwise it is
// rounded half to even, dropping digits after the point). The scale is kept: 0.10 and 0.1 are
// equal but print differently.
class Decimal {
public:
    static constexpr int MaxScale = 28;

    Decimal() = default;
    // units / 10^scale; scale outside 0..28 is clamped into it.
    explicit Decimal(std::int64_t units, int scale = 0);

    // The float rounded to 7 significant digits, trailing zeros dropped as far as the scale
    // allows (0.1f -> 0.1, 123.456792f -> 123.4568). Magnitudes under 1e-28 give 0.
    // Nothing for NaN, infinities and magnitudes of 2^96 or more.
    static std::optional<Decimal> FromFloat(float value);
    // Reads text in format: optional white space around, an optional leading sign, digits with an
    // optional decimal separator, an optional exponent (e or E, optional sign, digits); no group
    // separators. Digits past scale 28 are rounded half to even. Nothing when the text is not
    // such a number or the value does not fit.
    static std::optional<Decimal> Parse(std::string_view text, const NumberFormat& format = NumberFormat::Invariant());

    // All digits of the coefficient with the scale's places after the separator, no exponent
    // ("0.0040", "-12", "123.4568").
    std::string ToString(const NumberFormat& format = NumberFormat::Invariant()) const;
    // The nearest double.
    double ToDouble() const;

    int Scale() const { return scale; }
    bool IsNegative() const { return negative; }
    bool IsZero() const { return lo == 0 && mid == 0 && hi == 0; }

    // Exact sum; std::overflow_error when the integer part does not fit in 96 bits.
    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    Decimal operator-() const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }

    // By value: 0.10 == 0.1.
    std::strong_ordering operator<=>(const Decimal& other) const;
    bool operator==(const Decimal& other) const { return (*this <=> other) == 0; }

private:
    friend struct DecimalAccess;
    std::uint32_t lo = 0, mid = 0, hi = 0;  // the coefficient, least significant word first
    int scale = 0;
    bool negative = false;
};

}  // namespace engine
