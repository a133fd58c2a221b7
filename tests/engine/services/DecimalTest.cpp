/*
 * Runs the decimal type through tables of cases: conversion from float, sums, parsing,
 * culture-dependent writing, and conversion to double. Results are mostly compared as text,
 * because text shows the scale, which equality ignores. Literals enter through a small parsing
 * helper, and the tests share no state, so their order does not matter.
 */
#include "engine/services/decimal/Decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace engine {
namespace {

// A text that does not parse fails the test but does not stop it: the zero default is returned, so
// a wrong sum reported later may only be the echo of a bad literal.
Decimal D(const char* text) {
    auto value = Decimal::Parse(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(Decimal());
}

TEST(DecimalTest, FloatsBecomeSevenSignificantDigits) {
    struct Case {
        float value;
        const char* text;
    };
    // Rounding is to seven significant digits, not decimals: 12345678 becomes 12345680. 16777217
    // has no float of its own and is stored as 16777216, which then rounds to 16777220. 1.0e-30
    // lies below the smallest step of 28 decimals and becomes 0.
    const std::vector<Case> cases = {
        {0.1f, "0.1"},
        {0.3f, "0.3"},
        {1.0f, "1"},
        {100.0f, "100"},
        {-2.5f, "-2.5"},
        {0.004f, "0.004"},
        {0.025f, "0.025"},
        {4000.0f / 1000000.0f, "0.004"},
        {123456789.0f / 1000000.0f, "123.4568"},  // 123.456792 in single precision
        {1234567.0f, "1234567"},
        {12345678.0f, "12345680"},
        {16777217.0f, "16777220"},
        {3.14159274f, "3.141593"},
        {1.0e-7f, "0.0000001"},
        {1.0e-28f, "0.0000000000000000000000000001"},
        {1.0e-30f, "0"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {7.9e27f, "7900000000000000000000000000"},
    };
    for (const auto& c : cases) {
        auto d = Decimal::FromFloat(c.value);
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(d->ToString(), c.text) << "from " << c.value;
    }
    // What has no decimal counterpart gives an empty result instead of an exception: not-a-number,
    // infinity, and magnitudes past the limit of about 7.9e28.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e29f, -3.0e38f})
        EXPECT_FALSE(Decimal::FromFloat(bad)) << bad;
}

TEST(DecimalTest, SumsAreExactAndKeepTheLargerScale) {
    struct Case {
        const char* a;
        const char* b;
        const char* sum;
    };
    // In the first rounding row the sum ends in 5033.6, whose digits are one past the 96-bit
    // maximum, so the last one goes and 5034 remains. In the next, 950.3345 is a tie and goes to
    // the even 950.334. In the last, 950.3355 would round to 950.336, which is again one too
    // large, so it ends as 950.34.
    const std::vector<Case> cases = {
        {"0.1", "0.2", "0.3"},
        {"0.004", "0.004", "0.008"},
        {"0.008", "0.004", "0.012"},
        {"0", "0.004", "0.004"},
        {"1.50", "2", "3.50"},
        {"-1", "0.25", "-0.75"},
        {"0.25", "-0.25", "0.00"},
        {"-0.1", "-0.2", "-0.3"},
        {"79228162514264337593543950334", "1", "79228162514264337593543950335"},
        {"0.0000000000000000000000000001", "0.0000000000000000000000000002", "0.0000000000000000000000000003"},
        // past 96 bits digits after the point go, rounded half to even
        {"7922816251426433759354395033.5", "0.1", "7922816251426433759354395034"},
        {"79228162514264337593543950.334", "0.0005", "79228162514264337593543950.334"},
        // the carry itself overflows: one digit more goes
        {"79228162514264337593543950.335", "0.0005", "79228162514264337593543950.34"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((D(c.a) + D(c.b)).ToString(), c.sum) << c.a << " + " << c.b;
        // The operands are swapped because the two scales have to be aligned whichever side has
        // the smaller one.
        EXPECT_EQ((D(c.b) + D(c.a)).ToString(), c.sum) << c.b << " + " << c.a;
    }
    // At scale 0 there is no digit after the point left to give up, so the sum throws rather than
    // wrap or lose whole digits.
    EXPECT_THROW(D("79228162514264337593543950335") + D("1"), std::overflow_error);
    EXPECT_EQ((D("1") - D("0.001")).ToString(), "0.999");
}

TEST(DecimalTest, RevenueAccumulatesToTheReportingThreshold) {
    // Three banner impressions of 4,000 micro-units reach 0.01 at the third.
    const Decimal threshold(1, 2);
    Decimal total;
    std::vector<std::string> totals;
    for (int i = 0; i < 3; ++i) {
        // The float nearest 0.004 is converted to exactly 0.004 before it is added, so no binary
        // error builds up and the third total is exactly 0.012.
        total += *Decimal::FromFloat(4000.0f / 1000000.0f);
        totals.push_back(total.ToString());
    }
    EXPECT_EQ(totals, (std::vector<std::string>{"0.004", "0.008", "0.012"}));
    EXPECT_LT(D("0.008"), threshold);
    EXPECT_GE(total, threshold);
    EXPECT_EQ(D("0.010"), threshold);
    EXPECT_FALSE(D("0.010") < threshold);
    EXPECT_DOUBLE_EQ(total.ToDouble(), 0.012);
}

TEST(DecimalTest, ParsesTheFloatStyleInANumberFormat) {
    const NumberFormat invariant = NumberFormat::Invariant();
    const NumberFormat german = NumberFormat::ForCulture("de-DE");
    struct Case {
        const char* text;
        const NumberFormat* format;
        const char* value;  // nullptr: not a number
    };
    // An exponent moves the scale: 2.50e+1 keeps three digits and becomes 25.0. Group separators
    // are refused, and so is a point where the format wants a comma. Digits past the 28th decimal
    // round half to even, so endings of 15 and 25 both give 2, while 1e-40 becomes a zero that
    // keeps 28 decimals.
    const std::vector<Case> cases = {
        {"0.004", &invariant, "0.004"},
        {"  12.50\t", &invariant, "12.50"},
        {"+1", &invariant, "1"},
        {"-0.004", &invariant, "-0.004"},
        {"-0", &invariant, "0"},
        {".5", &invariant, "0.5"},
        {"5.", &invariant, "5"},
        {"1e3", &invariant, "1000"},
        {"1.5E-3", &invariant, "0.0015"},
        {"2.50e+1", &invariant, "25.0"},
        {"0,012", &german, "0.012"},
        {"0.012", &german, nullptr},
        {"1,000", &invariant, nullptr},
        {"1 000", &invariant, nullptr},
        {"", &invariant, nullptr},
        {"   ", &invariant, nullptr},
        {".", &invariant, nullptr},
        {"abc", &invariant, nullptr},
        {"1e", &invariant, nullptr},
        {"--1", &invariant, nullptr},
        {"1-", &invariant, nullptr},
        {"NaN", &invariant, nullptr},
        {"79228162514264337593543950336", &invariant, nullptr},
        {"1e29", &invariant, nullptr},
        {"0.00000000000000000000000000015", &invariant, "0.0000000000000000000000000002"},
        {"0.00000000000000000000000000025", &invariant, "0.0000000000000000000000000002"},
        {"1e-40", &invariant, "0.0000000000000000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = Decimal::Parse(c.text, *c.format);
        if (!c.value) {
            // The streamed text is evaluated only when the expectation fails, so the empty result
            // is not dereferenced on the passing path.
            EXPECT_FALSE(d) << d->ToString();
            continue;
        }
        ASSERT_TRUE(d);
        EXPECT_EQ(d->ToString(), c.value);
    }
}

TEST(DecimalTest, WritesAndReadsBackInTheCulturesFormat) {
    struct Case {
        const char* culture;
        const char* written;
    };
    // The region counts as well as the language: de-CH writes a point where de-DE writes a comma.
    // The POSIX spelling with underscore and encoding is understood, and an empty or unknown name
    // falls back to the point.
    const std::vector<Case> cases = {
        {"en-US", "-1234.5678"}, {"de_DE.UTF-8", "-1234,5678"}, {"fr-FR", "-1234,5678"},
        {"de-CH", "-1234.5678"}, {"", "-1234.5678"},           {"C", "-1234.5678"},
        {"pt-BR", "-1234,5678"}, {"ja-JP", "-1234.5678"},      {"tlh", "-1234.5678"},
    };
    const Decimal value = D("-1234.5678");
    for (const auto& c : cases) {
        const auto format = NumberFormat::ForCulture(c.culture);
        EXPECT_EQ(value.ToString(format), c.written) << c.culture;
        EXPECT_EQ(Decimal::Parse(value.ToString(format), format), value) << c.culture;
    }
}

TEST(DecimalTest, ConvertsToTheNearestDoubleAndOrdersByValue) {
    EXPECT_DOUBLE_EQ(D("123.4568").ToDouble(), 123.4568);
    // Plain equality is stricter than the tolerant double comparison above: the result must be the
    // very double that the compiler picks for the literal.
    EXPECT_EQ(D("0.1").ToDouble(), 0.1);
    EXPECT_EQ(D("-2.5").ToDouble(), -2.5);
    EXPECT_EQ(D("79228162514264337593543950335").ToDouble(), 7.922816251426434e28);
    EXPECT_EQ(Decimal(-15, 1).ToString(), "-1.5");
    // The smallest 64-bit integer has no positive counterpart in 64 bits, so its magnitude needs
    // care when the sign is split off.
    EXPECT_EQ(Decimal(std::numeric_limits<std::int64_t>::min()).ToString(), "-9223372036854775808");
    EXPECT_LT(D("-1"), D("0"));
    EXPECT_LT(D("0.0999"), D("0.1"));
    // Comparing the bare digits 10 and 999999 would give the wrong order; the scales have to be
    // taken into account.
    EXPECT_GT(D("10"), D("9.99999"));
    EXPECT_EQ(D("0.10"), D("0.1"));
    EXPECT_EQ(D("0.10").Scale(), 2);
    EXPECT_EQ(-D("0"), D("0"));
}

}  // namespace
}  // namespace engine
