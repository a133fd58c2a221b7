#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

// A level that is refused ends the autoplay at once with the refusal, instead of pressing Play
// again and again until the time runs out.
TEST(AutoplayRun, ARefusedLevelEndsThePlayAtOnceWithTheRefusal) {
    test::TempFolder temp;
    std::filesystem::create_directories(temp / "level" / "scenes");
    std::ofstream(temp / "level" / "scenes" / "CrimeScene.json") << R"({"objects": [{"name": "Floor", "layer": 4294967304}]})";
    e2e::Outcome o = e2e::RunScrubline(
        {"--autoplay", "--profile", (temp / "profile").string(), "--assets", (temp / "level").string()});
    EXPECT_EQ(o.exitCode, 3) << Joined(o.lines);
    ASSERT_FALSE(o.lines.empty());
    const std::string& last = o.lines.back();
    EXPECT_EQ(last.rfind("stuck: loading 'Crime Scene' was refused: ", 0), 0u) << Joined(o.lines);
    EXPECT_NE(last.find("objects[0].layer: 4294967304 is out of range"), std::string::npos) << last;
    EXPECT_EQ(std::count(o.lines.begin(), o.lines.end(), "press Play"), 1) << Joined(o.lines);
}

// A run whose stored settings cannot be written ends with exit code 5 and says so.
TEST(CommandLineRun, ARunThatCouldNotSaveSaysSoInItsExitCode) {
    test::TempFolder temp;
    std::filesystem::create_directories(temp / "profile" / "settings.db");  // a folder where the store belongs
    e2e::Outcome o = e2e::RunScrubline({"--headless", "--scene", "Demo", "--seconds", "2", "--profile", (temp / "profile").string()});
    EXPECT_EQ(o.exitCode, 5) << Joined(o.log);
    EXPECT_NE(Joined(o.log).find("stored settings file " + (temp / "profile" / "settings.db").string()), std::string::npos) << Joined(o.log);
    EXPECT_NE(Joined(o.log).find("This run's changes to the stored settings were not saved"), std::string::npos) << Joined(o.log);
    EXPECT_TRUE(std::filesystem::is_directory(temp / "profile" / "settings.db")) << "left as it is";
}

}  // namespace
