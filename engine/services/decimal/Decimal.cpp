/*
 * Does decimal arithmetic on whole numbers: a 96-bit coefficient is widened to 256 bits, worked on
 * there, and brought back to 96. Sums and comparisons first align both operands to the larger
 * scale. Sums and parsed text then pass through Reduce, which rounds and reports what cannot fit,
 * while FromFloat does its own rounding to seven digits. DecimalAccess is the bridge between the
 * private words of a Decimal and the wide integer, and its Make clears the sign of a zero.
 */
#include "engine/services/decimal/Decimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace engine {
namespace {

constexpr std::array<std::uint32_t, 10> smallPowers = {1,      10,      100,      1000,      10000,
                                                       100000, 1000000, 10000000, 100000000, 1000000000};
// The doubles nearest to 10^0 .. 10^28, as the literal values give them.
constexpr std::array<double, 29> doublePowers = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                                 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19,
                                                 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28};

// A 256-bit unsigned integer: room for a 96-bit coefficient times 10^28 and then some.
struct Wide {
    // Least significant word first, the same order as lo, mid, hi.
    std::array<std::uint32_t, 8> w{};

    static Wide Of(std::uint32_t lo, std::uint32_t mid, std::uint32_t hi) {
        Wide v;
        v.w[0] = lo;
        v.w[1] = mid;
        v.w[2] = hi;
        return v;
    }
    bool IsZero() const {
        return std::all_of(w.begin(), w.end(), [](std::uint32_t x) { return x == 0; });
    }
    // True when words 3 to 7 are zero, so the value can be stored in lo, mid and hi.
    bool Fits96() const {
        return std::all_of(w.begin() + 3, w.end(), [](std::uint32_t x) { return x == 0; });
    }
    // False when the product does not fit in 256 bits.
    bool MulSmall(std::uint32_t m) {
        std::uint64_t carry = 0;
        for (auto& x : w) {
            // Cannot overflow 64 bits: the largest product plus the largest carry is still below
            // 2^64.
            const std::uint64_t t = static_cast<std::uint64_t>(x) * m + carry;
            x = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        return carry == 0;
    }
    // Needs n >= 0. Multiplies by 10^9 as often as it goes, then by the rest: n = 28 takes 10^9
    // three times and then 10^1. The multiplication stands before "&& ok" so that it runs even
    // after an earlier overflow, and that overflow is still reported.
    bool MulPow10(int n) {
        bool ok = true;
        for (; n >= 9; n -= 9) ok = MulSmall(smallPowers[9]) && ok;
        return MulSmall(smallPowers[static_cast<std::size_t>(n)]) && ok;
    }
    bool AddSmall(std::uint32_t a) {
        std::uint64_t carry = a;
        for (auto& x : w) {
            // Without a carry the higher words cannot change.
            if (!carry) break;
            const std::uint64_t t = static_cast<std::uint64_t>(x) + carry;
            x = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        return carry == 0;
    }
    bool Add(const Wide& o) {
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < w.size(); ++i) {
            const std::uint64_t t = static_cast<std::uint64_t>(w[i]) + o.w[i] + carry;
            w[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        return carry == 0;
    }
    // Requires *this >= o.
    void Sub(const Wide& o) {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < w.size(); ++i) {
            std::int64_t t = static_cast<std::int64_t>(w[i]) - o.w[i] - borrow;
            borrow = t < 0 ? 1 : 0;
            // Borrows 2^32 from the next word: 5 - 7 gives -2, stored as 2^32 - 2 with a borrow of
            // 1.
            if (t < 0) t += (std::int64_t{1} << 32);
            w[i] = static_cast<std::uint32_t>(t);
        }
    }
    // Long division from the top word down: leaves the quotient in place and returns the
    // remainder. d must not be zero. Since rem stays below d, each partial quotient fits 32 bits.
    std::uint32_t DivSmall(std::uint32_t d) {
        std::uint64_t rem = 0;
        for (std::size_t i = w.size(); i-- > 0;) {
            const std::uint64_t cur = (rem << 32) | w[i];
            w[i] = static_cast<std::uint32_t>(cur / d);
            rem = cur % d;
        }
        return static_cast<std::uint32_t>(rem);
    }
    int Compare(const Wide& o) const {
        // The highest word that differs decides, so the scan starts at the top.
        for (std::size_t i = w.size(); i-- > 0;)
            if (w[i] != o.w[i]) return w[i] < o.w[i] ? -1 : 1;
        return 0;
    }
    std::string Digits() const {
        if (IsZero()) return "0";
        Wide v = *this;
        std::string out;
        while (!v.IsZero()) {
            // Peels off nine decimal digits per division, lowest first. Each chunk writes all
            // nine, because zeros inside the number count: 1000000005 gives chunk 5, then chunk 1.
            // Only the padding of the top chunk is trimmed before the string is reversed.
            std::uint32_t chunk = v.DivSmall(smallPowers[9]);
            for (int i = 0; i < 9; ++i) {
                out.push_back(static_cast<char>('0' + chunk % 10));
                chunk /= 10;
            }
        }
        while (out.size() > 1 && out.back() == '0') out.pop_back();
        std::reverse(out.begin(), out.end());
        return out;
    }
};

// Drops digits from the right until the value fits 96 bits with a scale of at most 28, rounding
// half to even; sticky says digits already dropped before were not all zero. False when even
// scale 0 does not fit.
bool Reduce(Wide& v, int& scale, bool sticky) {
    for (;;) {
        bool dropped = false;
        std::uint32_t rem = 0;
        while ((scale > Decimal::MaxScale || !v.Fits96()) && scale > 0) {
            // The digit dropped before this one is no longer the rounding digit, but if it was not
            // zero it still breaks a tie.
            if (dropped && rem) sticky = true;
            rem = v.DivSmall(10);
            dropped = true;
            --scale;
        }
        // Rounds once per pass, on the last digit dropped. From scale 29, coefficient 25 becomes 2
        // and 35 becomes 4, both ties going to even; 251 at scale 30 becomes 3, because the
        // dropped 1 puts it above the tie.
        if (dropped && (rem > 5 || (rem == 5 && (sticky || (v.w[0] & 1))))) v.AddSmall(1);
        if (v.Fits96()) return true;
        // No digits are left after the point, and dropping one before it would change the size of
        // the number.
        if (scale == 0) return false;
        sticky = false;  // the carry made it exactly 2^96; one more digit goes
    }
}

}  // namespace

struct DecimalAccess {
    static Wide Magnitude(const Decimal& d) { return Wide::Of(d.lo, d.mid, d.hi); }
    // Copies only the low three words, so v must already fit 96 bits and scale must lie in 0 to
    // 28.
    static Decimal Make(const Wide& v, int scale, bool negative) {
        Decimal d;
        d.lo = v.w[0];
        d.mid = v.w[1];
        d.hi = v.w[2];
        d.scale = scale;
        // A zero never carries a sign, even when a negative value was rounded down to it.
        d.negative = negative && !v.IsZero();
        return d;
    }
    // Both magnitudes brought to the larger scale (exact: 96 bits times 10^28 fits in 256).
    static int Align(const Decimal& a, const Decimal& b, Wide& x, Wide& y) {
        const int s = std::max(a.scale, b.scale);
        x = Magnitude(a);
        y = Magnitude(b);
        // One of the two factors is 10^0, since s equals the larger scale: 0.1 and 0.10 become 10
        // and 10 at scale 2.
        x.MulPow10(s - a.scale);
        y.MulPow10(s - b.scale);
        return s;
    }
};

Decimal::Decimal(std::int64_t units, int scale) {
    // Negates in unsigned arithmetic, because the most negative int64 has no positive counterpart:
    // it gives the magnitude 2^63.
    const std::uint64_t magnitude =
        units < 0 ? ~static_cast<std::uint64_t>(units) + 1 : static_cast<std::uint64_t>(units);
    lo = static_cast<std::uint32_t>(magnitude);
    mid = static_cast<std::uint32_t>(magnitude >> 32);
    this->scale = std::clamp(scale, 0, MaxScale);
    negative = units < 0;
}

std::optional<Decimal> Decimal::FromFloat(float value) {
    if (!std::isfinite(value)) return std::nullopt;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Binary exponent with the mantissa taken in [0.5, 1).
    const int exp = static_cast<int>((bits >> 23) & 0xFF) - 126;
    // Both zeros and all subnormal floats leave here too, as their exponent field is 0 and exp is
    // -126.
    if (exp < -94) return Decimal();  // under 1e-28
    if (exp > 96) return std::nullopt;

    double dbl = std::fabs(static_cast<double>(value));
    // The largest power of ten the value can have, from exp * log10(2) in 16-bit fixed point;
    // power then scales the value to a 7-digit integer.
    int power = 6 - ((exp * 19728) >> 16);
    // For 0.1f exp is -3, the shifted product rounds down to -1 and power is 7, which scales the
    // value to about 1000000.01. The cap keeps the table index and the final scale within 28, so
    // very small values get fewer than seven digits.
    if (power >= 0) {
        power = std::min(power, MaxScale);
        dbl *= doublePowers[static_cast<std::size_t>(power)];
    } else if (power != -1 || dbl >= 1e7) {
        dbl /= doublePowers[static_cast<std::size_t>(-power)];
    } else {
        // With power -1 the value lies between 2^23 and 2^24. Below 10^7 it already has seven
        // integer digits, so 8388608 is kept as it is, where dividing would lose one.
        power = 0;
    }
    // The estimate knows only the exponent and can be one digit short: 0.5f gives 500000 with
    // power 6, corrected here to 5000000 with power 7.
    if (dbl < 1e6 && power < MaxScale) {
        dbl *= 10;
        ++power;
    }
    auto mant = static_cast<std::uint32_t>(static_cast<std::int32_t>(dbl));
    dbl -= static_cast<double>(mant);
    // Half to even on the part after the point: 16777215 is scaled to 1677721.5 and, being odd
    // before the half, becomes 1677722, which yields 16777220.
    if (dbl > 0.5 || (dbl == 0.5 && (mant & 1))) ++mant;
    if (mant == 0) return Decimal();

    Wide v = Wide::Of(mant, 0, 0);
    // A negative power means the value was divided, so the zeros are put back and the scale
    // becomes 0.
    if (power < 0) {
        v.MulPow10(-power);
        power = 0;
        if (!v.Fits96()) return std::nullopt;
    } else {
        // At most 6 trailing zeros, and never below scale 0.
        int most = std::min(power, 6);
        // Steps of 4, 2 and 1 can remove any count up to six with three tests. For 0.1f, 1000000
        // at scale 7 becomes 100 at scale 3, then 1 at scale 1.
        for (const int step : {4, 2, 1}) {
            const std::uint32_t divisor = smallPowers[static_cast<std::size_t>(step)];
            if (most >= step && mant % divisor == 0) {
                mant /= divisor;
                power -= step;
                most -= step;
            }
        }
        v = Wide::Of(mant, 0, 0);
    }
    return DecimalAccess::Make(v, power, value < 0);
}

std::optional<Decimal> Decimal::Parse(std::string_view text, const NumberFormat& format) {
    auto isWhite = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    auto startsWith = [](std::string_view s, std::string_view prefix) {
        // An empty prefix never matches, so a format with an empty sign or separator does not
        // appear to have it everywhere.
        return !prefix.empty() && s.substr(0, prefix.size()) == prefix;
    };
    while (!text.empty() && isWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhite(text.back())) text.remove_suffix(1);

    bool negative = false;
    if (startsWith(text, format.negativeSign)) {
        negative = true;
        text.remove_prefix(format.negativeSign.size());
    } else if (startsWith(text, format.positiveSign)) {
        text.remove_prefix(format.positiveSign.size());
    }

    Wide v;
    bool sticky = false;     // a non-zero digit did not fit and was dropped
    long long dropped = 0;   // integer digits that did not fit (each one a factor of ten)
    long long fraction = 0;  // digits kept after the separator
    int digits = 0;
    auto take = [&](char c, bool afterPoint) {
        ++digits;
        // Tried on a copy, so a digit that does not fit leaves v as it was.
        Wide next = v;
        // Kept under 2^248, far past what any result can hold, so later scaling cannot overflow.
        if (next.MulSmall(10) && next.AddSmall(static_cast<std::uint32_t>(c - '0')) && next.w[7] < (1u << 24)) {
            v = next;
            if (afterPoint) ++fraction;
        } else {
            if (c != '0') sticky = true;
            // A refused integer digit still makes the number ten times larger, while a refused
            // digit after the point only affects rounding.
            if (!afterPoint) ++dropped;
        }
    };
    std::size_t i = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) take(text[i++], false);
    if (startsWith(text.substr(i), format.decimalSeparator)) {
        i += format.decimalSeparator.size();
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) take(text[i++], true);
    }
    // Accepts "1." and ".5", but not a sign or separator alone.
    if (digits == 0) return std::nullopt;

    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (startsWith(text.substr(j), format.negativeSign)) {
            expNegative = true;
            j += format.negativeSign.size();
        } else if (startsWith(text.substr(j), format.positiveSign)) {
            j += format.positiveSign.size();
        }
        const std::size_t first = j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            // Further digits are read but no longer counted, so a very long exponent cannot
            // overflow; it stays below 10^7.
            if (exponent < 1000000) exponent = exponent * 10 + (text[j] - '0');
            ++j;
        }
        if (j == first) return std::nullopt;
        if (expNegative) exponent = -exponent;
        i = j;
    }
    // Anything left over, such as a group separator or a unit, rejects the whole text.
    if (i != text.size()) return std::nullopt;

    // Each digit after the point adds a place, while the exponent and each refused integer digit
    // take one away: "1.25e3" gives 2 - 3 = -1, so 125 is multiplied by 10.
    long long scale = fraction - exponent - dropped;
    // Zero keeps the places it was written with, so "0.00" prints as 0.00, and "-0" loses its
    // sign. It must return before the range checks below, or "0e99" would be refused.
    if (v.IsZero()) return DecimalAccess::Make(v, static_cast<int>(std::clamp<long long>(scale, 0, MaxScale)), false);
    if (scale < 0) {
        // A non-zero coefficient times more than 10^80 is far past 96 bits, so the multiplication
        // is not even tried.
        if (scale < -80 || !v.MulPow10(static_cast<int>(-scale)) || !v.Fits96()) return std::nullopt;
        scale = 0;
    }
    // Far below 10^-28 (the coefficient has at most 77 digits) the value rounds to zero.
    if (scale > MaxScale + 80) return DecimalAccess::Make(Wide(), MaxScale, false);
    int s = static_cast<int>(scale);
    if (!Reduce(v, s, sticky)) return std::nullopt;
    return DecimalAccess::Make(v, s, negative);
}

std::string Decimal::ToString(const NumberFormat& format) const {
    std::string digits = Wide::Of(lo, mid, hi).Digits();
    // Pads so that at least one digit stands before the separator: coefficient 40 at scale 4
    // becomes "00040" and prints as 0.0040.
    if (static_cast<int>(digits.size()) <= scale) digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
    std::string out = negative && !IsZero() ? format.negativeSign : "";
    const std::size_t integerDigits = digits.size() - static_cast<std::size_t>(scale);
    out += digits.substr(0, integerDigits);
    if (scale > 0) out += format.decimalSeparator + digits.substr(integerDigits);
    return out;
}

double Decimal::ToDouble() const {
    // Writes the number as text, 123.45 as "12345e-2", so that it is rounded once by from_chars;
    // converting and then dividing would round twice.
    const std::string text = Wide::Of(lo, mid, hi).Digits() + "e-" + std::to_string(scale);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return negative ? -value : value;
}

Decimal Decimal::operator-() const {
    Decimal d = *this;
    // Negating zero leaves it unsigned.
    d.negative = !negative && !IsZero();
    return d;
}

Decimal Decimal::operator-(const Decimal& other) const { return *this + (-other); }

Decimal Decimal::operator+(const Decimal& other) const {
    Wide x, y;
    int s = DecimalAccess::Align(*this, other, x, y);
    bool resultNegative = negative;
    // Equal signs add the magnitudes. Otherwise the smaller is taken from the larger, as Sub
    // requires, and the larger gives the sign: 1.5 + -2.25 aligns to 150 and 225 and yields -0.75.
    if (negative == other.negative) {
        x.Add(y);
    } else if (x.Compare(y) >= 0) {
        x.Sub(y);
    } else {
        y.Sub(x);
        x = y;
        resultNegative = other.negative;
    }
    if (!Reduce(x, s, false)) throw std::overflow_error("decimal sum does not fit in 96 bits");
    return DecimalAccess::Make(x, s, resultNegative);
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
    const bool aNeg = negative && !IsZero();
    const bool bNeg = other.negative && !other.IsZero();
    if (aNeg != bNeg) return aNeg ? std::strong_ordering::less : std::strong_ordering::greater;
    Wide x, y;
    DecimalAccess::Align(*this, other, x, y);
    int c = x.Compare(y);
    // Between two negatives the larger magnitude is the smaller number.
    if (aNeg) c = -c;
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

}  // namespace engine
