/*
 * Checks the two file-backed analytics sinks, which append each event as a JSON line, and the
 * reader that turns such a file back into JSON values. Tests send events into a temporary folder,
 * read the file again and compare names, values and sequence numbers. The sinks report trouble
 * differently: the cloud one throws AnalyticsError, the engine one returns an AnalyticsResult. The
 * last tests cover default locations, concurrent writers and damaged lines.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "ServicesTestSupport.h"
#include "engine/core/Log.h"
#include "engine/services/analytics/AnalyticsError.h"
#include "engine/services/analytics/FileCloudAnalytics.h"
#include "engine/services/analytics/FileEngineAnalytics.h"
#include "engine/services/analytics/JsonLinesFile.h"
#include "engine/storage/Profile.h"

namespace engine {
namespace {

using servicestest::TempFolder;
using Json = nlohmann::json;

TEST(CloudAnalyticsTest, EachKindOfEventBecomesOneJsonLine) {
    TempFolder folder;
    FileCloudAnalytics cloud(folder.Path() / "cloud.jsonl");
    cloud.LogEvent("Pause_Button_Clicked");
    cloud.LogEvent("Ads_Analysis", "Ads", "BANNER");
    cloud.LogEvent("paid_ad_impressions_new", "value", 0.012);
    cloud.LogEvent("Levels", "Started", 3);
    // The mixed parameter list must keep each value's own type: a double, two strings and a 64-bit
    // integer end up in one params object.
    cloud.LogEvent("paid_ad_impressions_new", {{"value", 0.025}, {"currency", std::string("USD")},
                                               {"precision", std::string("Precise")}, {"micros", std::int64_t{25000}}});

    const auto lines = JsonLinesFile::ReadAll(cloud.File());
    // An assertion, not an expectation, because the loop below indexes the expected list by line
    // number and must not run past its five entries.
    ASSERT_EQ(lines.size(), 5u);
    const std::vector<std::pair<std::string, Json>> expected = {
        {"Pause_Button_Clicked", Json::object()},
        {"Ads_Analysis", {{"Ads", "BANNER"}}},
        {"paid_ad_impressions_new", {{"value", 0.012}}},
        {"Levels", {{"Started", 3}}},
        {"paid_ad_impressions_new", {{"value", 0.025}, {"currency", "USD"}, {"precision", "Precise"}, {"micros", 25000}}},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["event"], expected[i].first);
        EXPECT_EQ(lines[i]["params"], expected[i].second);
        // Sequence numbers start at 1, so the first line carries 1 and the fifth carries 5.
        EXPECT_EQ(lines[i]["seq"], i + 1);
        EXPECT_TRUE(lines[i]["time"].is_string());
    }
    // The JSON library treats 3 and 3.0 as equal, so the comparison in the loop would not notice
    // an integer written as a floating-point number.
    EXPECT_TRUE(lines[3]["params"]["Started"].is_number_integer());
}

TEST(CloudAnalyticsTest, FailedSendsThrowWithTheirReasonAndWriteNothing) {
    TempFolder folder;
    FileCloudAnalytics cloud(folder.Path() / "cloud.jsonl");
    // Exactly the next two sends fail; the same event sent again further down goes through.
    cloud.FailNext(2, "no connection");
    for (int i = 0; i < 2; ++i) {
        try {
            cloud.LogEvent("Game_Version", "Version", "V_1.0");
            ADD_FAILURE() << "send " << i << " did not fail";
        } catch (const AnalyticsError& e) {
            EXPECT_STREQ(e.what(), "no connection");
        }
    }
    // An empty event name and an empty parameter name are both refused, even though no failure is
    // queued any more.
    EXPECT_THROW(cloud.LogEvent(""), AnalyticsError);
    EXPECT_THROW(cloud.LogEvent("x", {{"", std::string("v")}}), AnalyticsError);
    cloud.LogEvent("Game_Version", "Version", "V_1.0");
    // Four sends failed before this one, so a single line shows that none of them left anything in
    // the file.
    EXPECT_EQ(JsonLinesFile::ReadAll(cloud.File()).size(), 1u);

    if (geteuid() != 0) {  // root writes anywhere
        const auto locked = folder.Path() / "locked";
        std::filesystem::create_directories(locked);
        // Mode 0500 lets the owner list and enter the folder but not create files in it.
        chmod(locked.c_str(), 0500);
        FileCloudAnalytics unwritable(locked / "cloud.jsonl");
        EXPECT_THROW(unwritable.LogEvent("x"), AnalyticsError);
    }
    // This case also works for root, because no permission lets a regular file act as a folder. It
    // depends on the successful send above having created cloud.jsonl.
    FileCloudAnalytics intoAFile(folder.Path() / "cloud.jsonl" / "nested.jsonl");  // the parent is a file
    try {
        intoAFile.LogEvent("x");
        ADD_FAILURE() << "writing under a file succeeded";
    } catch (const AnalyticsError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot be opened"), std::string::npos) << e.what();
    }
}

TEST(EngineAnalyticsTest, CustomEventsAreLinesWithTheirDictionary) {
    TempFolder folder;
    FileEngineAnalytics engineAnalytics(folder.Path() / "engine.jsonl");
    EXPECT_EQ(engineAnalytics.CustomEvent("Ads_Analysis", {{"1.0", std::string("BANNER")}}), AnalyticsResult::Ok);
    EXPECT_EQ(engineAnalytics.CustomEvent("paid_ad_impressions",
                                          {{"valueMicros", std::string("4000")}, {"currency", std::string("USD")},
                                           {"precision", std::string("Precise")}, {"network", std::string("A")}}),
              AnalyticsResult::Ok);
    LogCapture log;
    // The engine sink refuses an empty name with a result code and a log message instead of an
    // exception. The line count below shows that the refused event wrote nothing.
    EXPECT_EQ(engineAnalytics.CustomEvent("", {}), AnalyticsResult::InvalidData);
    EXPECT_TRUE(log.ContainsPart("without a name"));

    const auto lines = JsonLinesFile::ReadAll(engineAnalytics.File());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "Ads_Analysis");
    EXPECT_EQ(lines[0]["values"], (Json{{"1.0", "BANNER"}}));
    // The amount was passed as a string and has to stay one; a JSON number 4000 would not compare
    // equal to "4000".
    EXPECT_EQ(lines[1]["values"]["valueMicros"], "4000");

    FileEngineAnalytics intoAFile(folder.Path() / "engine.jsonl" / "nested.jsonl");
    EXPECT_EQ(intoAFile.CustomEvent("x", {}), AnalyticsResult::NotWritten);
}

TEST(AnalyticsFilesTest, DefaultFilesLiveInTheProfileFolder) {
    TempFolder folder;
    // The folder is a static setting shared by the whole process, and it must be in place before
    // the sinks are constructed without a path.
    Profile::SetFolder(folder.Path());
    {
        FileCloudAnalytics cloud;
        FileEngineAnalytics engineAnalytics;
        EXPECT_EQ(cloud.File(), folder.Path() / FileCloudAnalytics::DefaultFileName);
        EXPECT_EQ(engineAnalytics.File(), folder.Path() / FileEngineAnalytics::DefaultFileName);
        cloud.LogEvent("a");
        engineAnalytics.CustomEvent("b", {});
    }
    Profile::SetFolder("");
    // The file names are spelled out here instead of using DefaultFileName, so changing either
    // constant fails this test.
    EXPECT_EQ(JsonLinesFile::ReadAll(folder.Path() / "cloud_analytics.jsonl").size(), 1u);
    EXPECT_EQ(JsonLinesFile::ReadAll(folder.Path() / "engine_analytics.jsonl").size(), 1u);
}

TEST(AnalyticsFilesTest, EventsFromManyThreadsStayWholeLines) {
    TempFolder folder;
    FileCloudAnalytics cloud(folder.Path() / "cloud.jsonl");
    FileEngineAnalytics engineAnalytics(folder.Path() / "engine.jsonl");
    constexpr int threads = 4, each = 50;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < each; ++i) {
                // Each thread numbers its events in its own block, for example 3000 to 3049 for
                // thread 3. The blocks stay apart as long as each thread sends at most 1000
                // events.
                cloud.LogEvent("e", "n", t * 1000 + i);
                engineAnalytics.CustomEvent("e", {{"n", std::int64_t{t * 1000 + i}}});
            }
        });
    for (auto& w : workers) w.join();
    // The two sinks store their parameters under different keys, so each file is paired with the
    // key to look under.
    for (const auto& [file, key] : {std::pair{cloud.File(), "params"}, std::pair{engineAnalytics.File(), "values"}}) {
        LogCapture log;
        const auto lines = JsonLinesFile::ReadAll(file);
        // The reader logs each line it cannot parse, so an empty log means no two writers mixed
        // their text within a line.
        EXPECT_TRUE(log.Texts().empty()) << "every line reads as JSON";
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(threads * each));
        // Sets drop duplicates, so 200 distinct entries for 200 lines prove that no event was
        // written twice and no sequence number was handed out twice.
        std::set<int> values, sequence;
        for (const auto& line : lines) {
            values.insert(line[key]["n"].get<int>());
            sequence.insert(line["seq"].get<int>());
        }
        EXPECT_EQ(values.size(), lines.size());
        EXPECT_EQ(sequence.size(), lines.size());
    }
}

TEST(AnalyticsFilesTest, ABrokenLineIsReportedAndSkipped) {
    TempFolder folder;
    // The middle line breaks off after its key. The reader must go on to the third line, which
    // then becomes index 1 of the result.
    const auto file = folder.Write("x.jsonl", "{\"event\":\"a\"}\n{\"event\":\n{\"event\":\"b\"}\n");
    LogCapture log;
    const auto lines = JsonLinesFile::ReadAll(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["event"], "b");
    // Lines are counted from 1 in the message, and the broken one is the second.
    EXPECT_TRUE(log.ContainsPart(file.string() + " line 2 is not JSON"));
}

}  // namespace
}  // namespace engine
