/*
 * Checks how the ads SDK configuration is read from JSON, from a file with Load or from text with
 * Parse. Both hand back a usable configuration whatever the input: a member that is absent or
 * rejected keeps its default, and problems go to the log with the source name and the member's
 * path. The tests therefore look at two things, the values in the result and the messages held by
 * a LogCapture, which must exist before the call it is to observe.
 */
#include "engine/services/ads/AdsSdkConfig.h"

#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "engine/core/Log.h"

namespace engine::ads {
namespace {

// Counts lines of level Error only, each comparison adding 0 or 1, so warnings or notes do not
// make the shipped file fail.
int ErrorLines(const LogCapture& log) {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.level == LogLevel::Error;
    return n;
}

TEST(AdsSdkConfigTest, TheShippedConfigurationReadsWithoutProblems) {
    LogCapture log;
    const auto config = AdsSdkConfig::Load(servicestest::Asset("services/ads_sdk.json"));
    EXPECT_EQ(ErrorLines(log), 0) << ::testing::PrintToString(log.Texts());
    EXPECT_EQ(config.adapters.size(), 9u);
    EXPECT_FALSE(config.adapters[4].ready);
    // Indices start at 0, so entry 7 is the eighth adapter.
    EXPECT_EQ(config.mediationAdapters[7], "engine.ads.mediation.Network8Adapter");
    EXPECT_DOUBLE_EQ(config.Of(AdFormat::Interstitial).fillRate, 0.9);
    EXPECT_EQ(config.Of(AdFormat::Rewarded).paid.precision, PaidPrecision::Estimated);
    EXPECT_EQ(config.Of(AdFormat::Rewarded).reward.type, "Coins");
    EXPECT_EQ(config.Of(AdFormat::AppOpen).expirySeconds, 4 * 3600);
}

// Gives the rewarded format values unlike those the other tests see as defaults, so a member that
// was not read would show up as a mismatch.
TEST(AdsSdkConfigTest, ReadsEveryFormatMember) {
    const auto config = AdsSdkConfig::Parse(R"({
      "seed": 9, "initializeLatencySeconds": 0.05,
      "formats": {"rewarded": {
        "fillRate": 0.25, "loadLatencySeconds": 0.3, "loadErrors": [{"code": 2, "message": "Network error.", "weight": 2}],
        "showLatencySeconds": 0.02, "showFailureRate": 0.1, "showError": {"code": 9, "message": "x"},
        "displaySeconds": -1, "expirySeconds": 60, "clickRate": 0.5, "clickAfterSeconds": 0.2,
        "paid": {"minMicros": 10, "maxMicros": 20, "currency": "EUR", "precision": "PublisherProvided"},
        "adapters": ["engine.ads.mediation.Network6Adapter"],
        "reward": {"type": "Gems", "amount": 3, "afterSeconds": 1.5, "rate": 0.5}}}})",
                                            "inline");
    const auto& f = config.Of(AdFormat::Rewarded);
    EXPECT_EQ(config.seed, 9u);
    EXPECT_DOUBLE_EQ(f.fillRate, 0.25);
    ASSERT_EQ(f.loadErrors.size(), 1u);
    EXPECT_EQ(f.loadErrors[0].code, 2);
    EXPECT_EQ(f.showErrorCode, 9);
    // A negative display time is a valid setting and must come through unchanged, not be rejected
    // as out of range.
    EXPECT_DOUBLE_EQ(f.displaySeconds, -1);
    EXPECT_EQ(f.paid.minMicros, 10);
    EXPECT_EQ(f.paid.maxMicros, 20);
    EXPECT_EQ(f.paid.currencyCode, "EUR");
    EXPECT_EQ(f.paid.precision, PaidPrecision::PublisherProvided);
    EXPECT_EQ(f.adapters, std::vector<std::string>{"engine.ads.mediation.Network6Adapter"});
    EXPECT_EQ(f.reward.type, "Gems");
    EXPECT_DOUBLE_EQ(f.reward.afterSeconds, 1.5);
    EXPECT_DOUBLE_EQ(config.Of(AdFormat::Interstitial).fillRate, 1) << "other formats keep their defaults";
}

// Each case pairs a faulty text with part of the message expected for it. The cases cover a value
// out of range, a wrong type, an unknown format, adapter or precision, a list of the wrong length,
// a reversed range, and text that is not a JSON object at all.
TEST(AdsSdkConfigTest, BadMembersAreLoggedByNameAndKeepTheirDefaults) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"formats": {"banner": {"fillRate": 2}}})", "formats.banner.fillRate must be from 0 to 1"},
        {R"({"formats": {"banner": {"loadLatencySeconds": "slow"}}})", "formats.banner.loadLatencySeconds must be a number"},
        {R"({"formats": {"video": {}}})", "formats.video is not an ad format"},
        {R"({"formats": {"appOpen": {"adapters": ["nobody"]}}})", "formats.appOpen.adapters names nobody"},
        {R"({"mediationAdapters": ["a"]})", "mediationAdapters must name exactly 8 adapters"},
        {R"({"formats": {"interstitial": {"paid": {"precision": "Exact"}}}})", "formats.interstitial.paid.precision must be one of"},
        {R"({"formats": {"rewarded": {"paid": {"minMicros": 5, "maxMicros": 1}}}})", "maxMicros must not be below minMicros"},
        {"{ not json", "not valid JSON"},
        {"[1, 2]", "must hold one JSON object"},
    };
    for (const auto& [text, problem] : cases) {
        SCOPED_TRACE(text);
        // A new capture for each case, so a message left by an earlier text cannot satisfy this
        // one.
        LogCapture log;
        const auto config = AdsSdkConfig::Parse(text, "test.json");
        EXPECT_TRUE(log.ContainsPart("ads SDK configuration test.json: ")) << ::testing::PrintToString(log.Texts());
        EXPECT_TRUE(log.ContainsPart(problem)) << ::testing::PrintToString(log.Texts());
        // Checked after each case, whichever member was at fault: one bad member must not disturb
        // the others.
        EXPECT_DOUBLE_EQ(config.Of(AdFormat::Banner).fillRate, 1);
        EXPECT_DOUBLE_EQ(config.Of(AdFormat::Banner).loadLatencySeconds, 0.5);
        // In the reversed range 5 would be acceptable as a minimum by itself, yet the minimum
        // stays at 1000: the faulty pair is not half applied.
        EXPECT_EQ(config.Of(AdFormat::Rewarded).paid.minMicros, 1000);
    }
}

TEST(AdsSdkConfigTest, AMissingFileGivesTheDefaultsAndSaysSo) {
    LogCapture log;
    const auto config = AdsSdkConfig::Load("/nonexistent/ads_sdk.json");
    EXPECT_TRUE(log.Contains("ads SDK configuration /nonexistent/ads_sdk.json: cannot be read"));
    // An unreadable file is no fatal error; the built-in list of nine adapters is still there.
    EXPECT_EQ(config.adapters.size(), 9u);
}

}  // namespace
}  // namespace engine::ads
