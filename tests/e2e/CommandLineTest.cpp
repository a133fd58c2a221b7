#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/common/TempFolder.h"
#include "tests/e2e/ProgramRun.h"

namespace {
using e2e::Joined;

struct BadLine {
    std::vector<std::string> args;
    const char* says;  // part of the complaint on standard error
};

class CommandLine : public testing::TestWithParam<BadLine> {};

// A command line that cannot mean anything is refused before anything runs (exit code 2).
TEST_P(CommandLine, IsRefusedWithTheReason) {
    const BadLine& c = GetParam();
    e2e::Outcome o = e2e::RunScrubline(c.args);
    EXPECT_EQ(o.exitCode, 2) << Joined(o.lines) << Joined(o.log);
    EXPECT_NE(Joined(o.log).find(c.says), std::string::npos) << Joined(o.log);
    EXPECT_TRUE(o.lines.empty()) << Joined(o.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    testing::Values(BadLine{{"--headless", "--seconds", "nan"}, "--seconds needs a positive number of seconds, not 'nan'"},
                    BadLine{{"--headless", "--seconds", "inf"}, "not 'inf'"},
                    BadLine{{"--headless", "--seconds", "-inf"}, "not '-inf'"},
                    BadLine{{"--headless", "--seconds", "0"}, "not '0'"},
                    BadLine{{"--headless", "--seconds", "-1"}, "not '-1'"},
                    BadLine{{"--headless", "--seconds", "1e999"}, "not '1e999'"},
                    BadLine{{"--headless", "--seconds", "3s"}, "not '3s'"},
                    BadLine{{"--scene", "--seconds", "1"}, "--scene needs a scene name"},
                    BadLine{{"--headless", "--seconds", "--autoplay"}, "--seconds needs a number"},
                    BadLine{{"--profile", "--headless"}, "--profile needs a folder"},
                    BadLine{{"--assets", "--scene", "Demo"}, "--assets needs a folder"}));

// The autoplay cut short by --seconds says so on its output and exits 4.
TEST(CommandLineRun, AnAutoplayStoppedByTheTimeLimitSaysWhy) {
    test::TempFolder temp;
    e2e::Outcome o = e2e::RunScrubline({"--autoplay", "--seconds", "3", "--profile", (temp / "profile").string()});
    EXPECT_EQ(o.exitCode, 4) << Joined(o.lines);
    ASSERT_FALSE(o.lines.empty());
    EXPECT_EQ(o.lines.back(), "stopped: the time limit (--seconds 3) ran out before the play was finished") << Joined(o.lines);
}

}  // namespace

namespace {

struct StopCase {
    const char* name;
    int signal;
};

class HeadlessWithoutLimit : public testing::TestWithParam<StopCase> {};

// Without --seconds a headless run follows the wall clock (the demo's 1 real second routine is
// done after 1.5 s, its call at 2 game seconds is not) and a stop signal ends it cleanly, with the
// store's journal folded in and closed.
TEST_P(HeadlessWithoutLimit, FollowsTheWallClockAndEndsCleanlyOnAStopSignal) {
    test::TempFolder temp;
    const auto profile = temp / "profile";
    e2e::Outcome o = e2e::RunScrubline({"--headless", "--scene", "Demo", "--profile", profile.string()},
                                       e2e::Interrupt{1.5, GetParam().signal});
    EXPECT_EQ(o.exitCode, 0) << Joined(o.lines) << Joined(o.log);
    EXPECT_EQ(o.lines, std::vector<std::string>{"scene: Demo"});
    std::ifstream in(profile / "scrubline.log");
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("demo: routine waited 1 real second"), std::string::npos) << log;
    EXPECT_EQ(log.find("demo: delayed call ran"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("Stopped by ") + GetParam().name + "."), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(profile / "settings.db"));
    EXPECT_FALSE(std::filesystem::exists(profile / "settings.db-wal"));
}

INSTANTIATE_TEST_SUITE_P(Signals, HeadlessWithoutLimit, testing::Values(StopCase{"SIGINT", SIGINT}, StopCase{"SIGTERM", SIGTERM}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
