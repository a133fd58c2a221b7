/*
 * Checks where a logged line ends up: on standard error, in a file, or in an in-memory capture.
 * The echo level filters standard error alone; the file and the capture get every line. Log is
 * used through static calls whose settings outlast a test, so the fixture resets them afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "tests/common/TempFolder.h"

namespace {
using engine::Log;
using engine::LogLevel;

// Opens a stream of its own on each call, so it sees what has reached the file and not what a
// writer still buffers. A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Puts the log's stderr settings back however a test leaves them.
class LogTest : public testing::Test {
protected:
    // Runs even when a failed ASSERT leaves the test body early.
    void TearDown() override {
        Log::CloseFile();
        Log::SetEchoLevel(LogLevel::Info);
        Log::SetEcho(false);
    }
};

TEST_F(LogTest, StandardErrorShowsOnlyTheLevelsAtOrAboveTheEchoLevel) {
    struct Case {
        LogLevel least;
        const char* expected;
    };
    for (const Case& c : {Case{LogLevel::Info, "one\nwarning: two\nerror: three\n"},
                          Case{LogLevel::Warning, "warning: two\nerror: three\n"},
                          Case{LogLevel::Error, "error: three\n"}}) {
        Log::SetEcho(true);
        Log::SetEchoLevel(c.least);
        testing::internal::CaptureStderr();
        Log::Info("one");
        Log::Warning("two");
        Log::Error("three");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << static_cast<int>(c.least);
    }
}

TEST_F(LogTest, TheFileGetsEveryLineAndTheRunBeforeIsKept) {
    test::TempFolder temp;
    const auto file = temp / "scrubline.log";
    // Set above Info and Warning, so finding those lines in the file shows that the echo level
    // does not apply there.
    Log::SetEchoLevel(LogLevel::Error);
    // The capture keeps the bare text: "careful" here, against "warning: careful" in the file.
    engine::LogCapture capture;

    ASSERT_TRUE(Log::OpenFile(file));
    EXPECT_EQ(Log::File(), file);
    Log::Info("first run");
    Log::Warning("careful");
    // Flushed per line: readable while the file is still open (and after a crash).
    EXPECT_EQ(ReadAll(file), "first run\nwarning: careful\n");

    // Opening the same path again moves the earlier content to the PreviousOf name and starts an
    // empty file.
    ASSERT_TRUE(Log::OpenFile(file));
    Log::Error("second run");
    EXPECT_EQ(ReadAll(file), "error: second run\n");
    EXPECT_EQ(ReadAll(Log::PreviousOf(file)), "first run\nwarning: careful\n");
    EXPECT_EQ(Log::PreviousOf(file), temp / "scrubline.previous.log");
    // The captures still see every line, whatever the echo level.
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"first run", "careful", "second run"}));

    Log::CloseFile();
    Log::Info("after closing");
    EXPECT_EQ(ReadAll(file), "error: second run\n");
    EXPECT_TRUE(Log::File().empty());
}

TEST_F(LogTest, AFileThatCannotBeCreatedIsReported) {
    test::TempFolder temp;
    std::string error;
    // The parent folder is missing and OpenFile does not create it, so the open fails and File()
    // stays empty.
    EXPECT_FALSE(Log::OpenFile(temp / "no such folder" / "scrubline.log", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(Log::File().empty());
}

}  // namespace
