#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/TempFolder.h"
#include "tests/e2e/ProgramRun.h"

namespace {
using e2e::Joined;

bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
    for (auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The demo scene writes information lines ("demo: ..."): they go to the log file in the profile,
// and to standard error only with --verbose; each run starts a new file and keeps the one before.
TEST(ProgramLog, InformationLinesGoToTheProfilesLogFileAndToStandardErrorOnlyWhenVerbose) {
    test::TempFolder temp;
    const auto profile = temp / "profile";
    const std::vector<std::string> demo = {"--headless", "--scene", "Demo", "--seconds", "3", "--profile", profile.string()};

    e2e::Outcome quiet = e2e::RunScrubline(demo);
    ASSERT_EQ(quiet.exitCode, 0) << Joined(quiet.log);
    EXPECT_FALSE(AnyContains(quiet.log, "demo: ")) << Joined(quiet.log);
    const std::string first = ReadAll(profile / "scrubline.log");
    EXPECT_NE(first.find("demo: stored setting DemoRuns is now 1\n"), std::string::npos) << first;

    auto verboseArgs = demo;
    verboseArgs.push_back("--verbose");
    e2e::Outcome verbose = e2e::RunScrubline(verboseArgs);
    ASSERT_EQ(verbose.exitCode, 0) << Joined(verbose.log);
    EXPECT_TRUE(AnyContains(verbose.log, "demo: stored setting DemoRuns is now 2")) << Joined(verbose.log);
    EXPECT_EQ(ReadAll(profile / "scrubline.previous.log"), first);
    EXPECT_NE(ReadAll(profile / "scrubline.log").find("demo: stored setting DemoRuns is now 2\n"), std::string::npos);
}

}  // namespace
