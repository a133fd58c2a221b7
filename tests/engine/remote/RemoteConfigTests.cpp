/*
 * Drives a remote configuration client from end to end: fetch from a file or an HTTP server,
 * separate activation, storage through Settings, throttling, caching and cancellation. A shared
 * fixture gives the client and the HTTP layer one hand-set time, so timeouts and windows pass by
 * assignment instead of by waiting. Continuations run when the main-thread queue is drained, so a
 * test must pump HTTP and the queue before it reads a result. Fetched values stay invisible until
 * they are activated, and many tests check the two steps apart.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Resources.h"
#include "engine/net/HttpClient.h"
#include "engine/remote/RemoteConfig.h"
#include "engine/storage/Settings.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestHttpServer.h"

namespace {

using namespace std::chrono_literals;
using engine::FetchFailureReason;
using engine::LastFetchStatus;
using engine::MainThreadQueue;
using engine::RemoteConfig;
using engine::Settings;
using engine::Task;
using Behaviour = test::TestHttpServer::Behaviour;
using Clock = std::chrono::system_clock;

// Mixes booleans, numbers, texts, an object and a null to cover the conversions. Other tests rely
// on its eight keys, on Banner_Ad_Active being true and on the nested object's content, so a
// changed member has to be changed in their expectations too.
const char* const goodDocument = R"({
  "Banner_Ad_Active": true,
  "AppOpen_Ad_Active": "false",
  "Play_Button_Ad": 1,
  "Home_Button_Ad": "yes",
  "Pause_Button_Ad": 0,
  "RemoteDeviceSettings": {"platform": "android", "tiers": [1, 2]},
  "Note": "hello",
  "Nothing": null
})";

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file, so a fetch started right after sees the whole text. Truncating lets a test replace a
    // good document with a shorter broken one.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

class RemoteConfigTest : public ::testing::Test {
protected:
    RemoteConfigTest() {
        // Reads the member anew on each call, so a change to it also moves the deadlines inside
        // the HTTP client. The client under test takes a time_point while this layer takes seconds
        // as a double, hence the conversion.
        http.SetClock([this] { return std::chrono::duration<double>(now.time_since_epoch()).count(); });
    }
    void SetUp() override {
        // The queue and the settings are reached through static functions and outlive a fixture.
        // Without this reset, one test's continuations or stored values could turn up in the next.
        MainThreadQueue::Clear();
        Settings::Close();
    }
    void TearDown() override {
        MainThreadQueue::Clear();
        Settings::Close();
    }

    engine::RemoteConfigOptions Options(const std::string& source) {
        engine::RemoteConfigOptions options;
        options.source = source;
        options.http = &http;
        // Must be the same time source that the HTTP client uses, or fetch times and request
        // timeouts would drift apart when a test moves the time.
        options.clock = [this] { return now; };
        options.fetchTimeoutSeconds = 10;
        return options;
    }
    std::string FileSource(const std::string& text) {
        // The file name is fixed, so a second call within one test overwrites the first file and
        // returns the same path.
        const auto file = temp / "remote_config.json";
        WriteFile(file, text);
        return file.string();
    }

    // One frame's worth of the outside world, repeated until done() holds (a few real seconds at most).
    bool PumpUntil(const std::function<bool()>& done) {
        // Uses real time because the fixture's own clock stands still; measured against that one,
        // a condition that never holds would loop forever.
        const auto limit = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < limit) {
            http.Poll();
            MainThreadQueue::Drain();
            // Tested after both the poll and the drain, so a continuation queued by this round's
            // poll is already counted in this round.
            if (done()) return true;
            http.Wait(5);
        }
        return false;
    }
    // Fetches and waits for the fetch's continuation; gives the task that the continuation saw.
    Task<> FetchAndWait(RemoteConfig& config, std::chrono::seconds cacheAge = 0s) {
        // Being empty means that the continuation has not run yet, which no task state could
        // express. On a timeout the caller gets a fresh, unfinished task, so its checks for
        // completed or faulted fail as well.
        std::optional<Task<>> seen;
        config.FetchAsync(cacheAge).ContinueOnMainThread([&](const Task<>& done) { seen = done; });
        EXPECT_TRUE(PumpUntil([&] { return seen.has_value(); })) << "the fetch never ended";
        return seen.value_or(Task<>());
    }
    // Gives the activation's own result: true if the active values changed, false if nothing was
    // waiting or the values were the same. A timeout also gives false, but records a test failure
    // first.
    bool ActivateAndWait(RemoteConfig& config) {
        std::optional<bool> changed;
        config.ActivateAsync().ContinueOnMainThread([&](const Task<bool>& done) { changed = done.Result(); });
        EXPECT_TRUE(PumpUntil([&] { return changed.has_value(); }));
        return changed.value_or(false);
    }

    test::TempFolder temp;
    engine::LogCapture log;
    test::TestHttpServer server;
    engine::HttpClient http;  // declared before any client in a test, so it outlives them
    // Moves only when a test assigns to it, which is why fetch times can be compared exactly. The
    // throttling test expects a message with this date in it, so another start value would break
    // that text.
    Clock::time_point now = Clock::from_time_t(1767225600);  // 2026-01-01 00:00:00 UTC
};

TEST_F(RemoteConfigTest, LocalFileFetchActivatesEveryKindOfValue) {
    RemoteConfig config(Options(FileSource(goodDocument)));
    EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::NoFetchYet);

    bool continued = false;
    Task<> fetch = config.FetchAsync(0s);
    fetch.ContinueOnMainThread([&](const Task<>&) { continued = true; });
    // Even a local file leaves the fetch pending here: the outcome is applied during pumping, not
    // inside FetchAsync.
    EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Pending);
    ASSERT_TRUE(PumpUntil([&] { return continued; }));
    EXPECT_TRUE(fetch.IsCompleted());
    const auto info = config.Info();
    EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(info.fetchTime, now);

    // Fetched is not active yet.
    EXPECT_FALSE(config.GetBool("Banner_Ad_Active"));
    EXPECT_TRUE(config.AllValues().empty());

    EXPECT_TRUE(ActivateAndWait(config));
    EXPECT_TRUE(config.GetBool("Banner_Ad_Active"));
    EXPECT_FALSE(config.GetBool("AppOpen_Ad_Active"));
    EXPECT_TRUE(config.GetBool("Play_Button_Ad"));
    EXPECT_TRUE(config.GetBool("Home_Button_Ad"));
    EXPECT_FALSE(config.GetBool("Pause_Button_Ad"));
    // An object is handed out as compact JSON text, so the spaces of the source document are gone.
    EXPECT_EQ(config.GetString("RemoteDeviceSettings"), R"({"platform":"android","tiers":[1,2]})");
    EXPECT_EQ(config.GetString("Note"), "hello");
    // A null member reads as empty text, yet its key still appears in the list below.
    EXPECT_EQ(config.GetString("Nothing"), "");
    std::vector<std::string> keys;
    for (const auto& [key, value] : config.AllValues()) keys.push_back(key);
    // The expected order is alphabetical, not the order of the document.
    EXPECT_EQ(keys, (std::vector<std::string>{"AppOpen_Ad_Active", "Banner_Ad_Active", "Home_Button_Ad", "Note",
                                              "Nothing", "Pause_Button_Ad", "Play_Button_Ad", "RemoteDeviceSettings"}));

    EXPECT_FALSE(ActivateAndWait(config));  // nothing new waits
    EXPECT_TRUE(FetchAndWait(config).IsCompleted());
    EXPECT_FALSE(ActivateAndWait(config));  // same values again: no change
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(RemoteConfigTest, HttpFetchReadsTheServersDocument) {
    server.Route("/config", {Behaviour::Answer, 200, goodDocument, {"Content-Type: application/json"}});
    RemoteConfig config(Options(server.Url("/config")));
    EXPECT_TRUE(FetchAndWait(config).IsCompleted());
    EXPECT_EQ(server.RequestCount("/config"), 1);
    EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_TRUE(ActivateAndWait(config));
    EXPECT_TRUE(config.GetBool("Banner_Ad_Active"));
}

// Describes how a working source is broken. With a reply set, the server route is replaced; with
// only a text set, the file is rewritten; with neither, the file is deleted. The name becomes part
// of the test's name, so it must be unique and hold only characters that GoogleTest accepts there.
struct FailingSource {
    const char* name;
    std::optional<test::TestHttpServer::Reply> reply;  // none: a local file
    std::optional<std::string> fileText;               // for a file; none: no file at all
    std::string logPart;
};

class RemoteConfigFailure : public RemoteConfigTest, public ::testing::WithParamInterface<FailingSource> {};

// Fetches and activates a good document first and breaks the same source afterwards. Only then can
// the final checks tell values that were kept from values that were never loaded.
TEST_P(RemoteConfigFailure, EndsInFailureAndKeepsTheActiveValues) {
    const FailingSource& c = GetParam();
    std::string source;
    if (c.reply) {
        source = server.Url("/config");
        server.Route("/config", {Behaviour::Answer, 200, goodDocument, {}});
    } else {
        source = FileSource(goodDocument);
    }
    RemoteConfig config(Options(source));
    ASSERT_TRUE(FetchAndWait(config).IsCompleted());
    ASSERT_TRUE(ActivateAndWait(config));
    const auto firstFetch = config.Info().fetchTime;
    // Separates the two attempts in time; if the failed fetch stamped its own time, the comparison
    // with the first fetch time would show it.
    now += 1min;

    if (c.reply) {
        server.Route("/config", *c.reply);
    } else if (c.fileText) {
        WriteFile(source, *c.fileText);
    } else {
        std::filesystem::remove(source);
    }
    std::optional<Task<>> seen;
    config.FetchAsync(0s).ContinueOnMainThread([&](const Task<>& done) { seen = done; });
    if (c.reply && c.reply->behaviour == Behaviour::Stall) {
        // The count is two because the good fetch was the first request. The time may move only
        // once the server holds this request, so that the timeout hits a fetch really under way.
        ASSERT_TRUE(PumpUntil([&] { return server.RequestCount("/config") == 2; }));
        EXPECT_FALSE(seen.has_value());
        // Matches the 10 seconds set in Options and the "timed out after 10 s" text expected in
        // the log; the three have to change together.
        now += 10s;  // the fetch timeout
    }
    ASSERT_TRUE(PumpUntil([&] { return seen.has_value(); }));

    EXPECT_TRUE(seen->IsFaulted());
    const auto info = config.Info();
    EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Error);
    EXPECT_EQ(info.fetchTime, firstFetch);
    EXPECT_TRUE(log.ContainsPart(source)) << "the log names the source";
    EXPECT_TRUE(log.ContainsPart(c.logPart)) << "the log says " << c.logPart;
    EXPECT_FALSE(ActivateAndWait(config));  // nothing was fetched
    EXPECT_TRUE(config.GetBool("Banner_Ad_Active"));
    EXPECT_EQ(config.GetString("Note"), "hello");
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RemoteConfigFailure,
    ::testing::Values(
        FailingSource{"MissingFile", std::nullopt, std::nullopt, "No such file or directory"},
        FailingSource{"GarbledFile", std::nullopt, std::string("{\"Banner_Ad_Active\": tru"), "parse error"},
        FailingSource{"ArrayFile", std::nullopt, std::string("[1, 2, 3]"), "is a JSON array, not an object"},
        FailingSource{"EmptyFile", std::nullopt, std::string(""), "parse error"},
        FailingSource{"ServerError", test::TestHttpServer::Reply{Behaviour::Answer, 500, "oops", {}}, std::nullopt,
                      "HTTP error 500"},
        FailingSource{"Stall", test::TestHttpServer::Reply{Behaviour::Stall, 0, "", {}}, std::nullopt,
                      "timed out after 10 s"},
        FailingSource{"GarbageBody", test::TestHttpServer::Reply{Behaviour::Answer, 200, "<html>sorry</html>", {}},
                      std::nullopt, "not a configuration document"},
        FailingSource{"ClosedEarly", test::TestHttpServer::Reply{Behaviour::CloseEarly, 0, "", {}}, std::nullopt,
                      "cannot be fetched"},
        FailingSource{"NotHttp", test::TestHttpServer::Reply{Behaviour::Raw, 0, "\x7f garbage \x01\r\n\r\n", {}},
                      std::nullopt, "cannot be fetched"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteConfigTest, SourceWithAnotherSchemeIsNeverFetched) {
    // Points at the port of the running test server, so a client that ignored the scheme would
    // leave a request behind and fail the last check.
    RemoteConfig config(Options("ftp://127.0.0.1:" + std::to_string(server.Port()) + "/config"));
    EXPECT_TRUE(FetchAndWait(config).IsFaulted());
    EXPECT_EQ(config.Info().lastFetchFailureReason, FetchFailureReason::Error);
    EXPECT_TRUE(log.ContainsPart("only http and https"));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(RemoteConfigTest, ActiveValuesAreKeptBetweenRuns) {
    const auto store = temp / "profile" / Settings::DefaultFileName;
    const std::string source = FileSource(goodDocument);
    ASSERT_TRUE(Settings::Open(store));
    {
        // The inner scope ends this client before the settings are closed, as the end of a program
        // run would. The second client then has only the stored file to read from.
        RemoteConfig firstRun(Options(source));
        ASSERT_TRUE(FetchAndWait(firstRun).IsCompleted());
        ASSERT_TRUE(ActivateAndWait(firstRun));
    }
    Settings::Close();
    std::filesystem::remove(source);  // the next run cannot fetch

    ASSERT_TRUE(Settings::Open(store));
    RemoteConfig secondRun(Options(source));
    // The values survive a restart but the fetch status does not: the new client starts as if it
    // had never fetched.
    EXPECT_EQ(secondRun.Info().lastFetchStatus, LastFetchStatus::NoFetchYet);
    EXPECT_TRUE(secondRun.GetBool("Banner_Ad_Active"));
    EXPECT_EQ(secondRun.GetString("RemoteDeviceSettings"), R"({"platform":"android","tiers":[1,2]})");
    EXPECT_TRUE(FetchAndWait(secondRun).IsFaulted());
    EXPECT_TRUE(secondRun.GetBool("Banner_Ad_Active"));
    EXPECT_EQ(secondRun.AllValues().size(), 8u);
}

TEST_F(RemoteConfigTest, UnreadableStoredValuesAreSetAsideNotLost) {
    // Takes the key from default options because Options leaves that field alone, so the test
    // writes exactly where the client will look.
    const std::string key = engine::RemoteConfigOptions{}.storageKey;
    Settings::SetString(key, "{\"Banner_Ad_Active\": \"true\"");  // cut short
    RemoteConfig config(Options(FileSource(goodDocument)));
    // No fetch has been made yet, so the stored text is read, and the complaint logged, while the
    // client is constructed.
    EXPECT_TRUE(log.ContainsPart("stored values under \"" + key + "\" are unreadable"));
    EXPECT_TRUE(config.AllValues().empty());
    EXPECT_FALSE(config.GetBool("Banner_Ad_Active"));
    EXPECT_EQ(Settings::GetString(key + ".unreadable"), "{\"Banner_Ad_Active\": \"true\"");

    ASSERT_TRUE(FetchAndWait(config).IsCompleted());
    ASSERT_TRUE(ActivateAndWait(config));
    // This client never fetches, so a true value here can only come from storage: the earlier
    // activation replaced the broken text with a readable one.
    RemoteConfig nextRun(Options(FileSource(goodDocument)));
    EXPECT_TRUE(nextRun.GetBool("Banner_Ad_Active"));
}

TEST_F(RemoteConfigTest, TooManyFetchesInTheWindowAreThrottled) {
    server.Route("/config", {Behaviour::Answer, 200, goodDocument, {}});
    auto options = Options(server.Url("/config"));
    // Three fetches start at 0, 5 and 10 s and fill the window. The fourth, at 15 s, is refused
    // until 60 s, when the first one leaves the window.
    options.maxFetchesPerWindow = 3;
    options.throttleWindow = 60s;
    RemoteConfig config(options);
    const auto start = now;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(FetchAndWait(config).IsCompleted()) << i;
        now += 5s;
    }
    const Task<> refused = FetchAndWait(config);
    EXPECT_TRUE(refused.IsFaulted());
    EXPECT_EQ(refused.Error(), "fetch throttled until 2026-01-01 00:01:00 UTC");
    auto info = config.Info();
    EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Throttled);
    EXPECT_EQ(info.throttledEndTime, start + 60s);
    // Still the time of the third fetch; a refusal does not count as a fetch here.
    EXPECT_EQ(info.fetchTime, start + 10s);

    now = start + 59s;
    EXPECT_EQ(config.Info().lastFetchFailureReason, FetchFailureReason::Throttled);
    EXPECT_TRUE(FetchAndWait(config).IsFaulted());
    EXPECT_EQ(server.RequestCount("/config"), 3);  // refused fetches never reach the server

    // The end of the window is inclusive: refused at 59 s, allowed at 60 s. The refusals at 15 and
    // 59 s did not use up places, or this fetch would be refused too.
    now = start + 60s;
    EXPECT_TRUE(FetchAndWait(config).IsCompleted());
    EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(server.RequestCount("/config"), 4);
}

TEST_F(RemoteConfigTest, CacheAgeServesARecentFetchWithoutAskingAgain) {
    server.Route("/config", {Behaviour::Answer, 200, goodDocument, {}});
    RemoteConfig config(Options(server.Url("/config")));
    EXPECT_TRUE(FetchAndWait(config, 3600s).IsCompleted());  // nothing cached yet: asks
    EXPECT_EQ(server.RequestCount("/config"), 1);
    // The cached document is now 1800 s old, under the 3600 s allowed, so the task completes
    // without a second request. The forced fetch that follows renews the age, and two hours later,
    // at 7200 s, the cache is too old and the server is asked a third time.
    now += 30min;
    EXPECT_TRUE(FetchAndWait(config, 3600s).IsCompleted());
    EXPECT_EQ(server.RequestCount("/config"), 1);
    EXPECT_TRUE(FetchAndWait(config, 0s).IsCompleted());  // zero always asks
    EXPECT_EQ(server.RequestCount("/config"), 2);
    now += 2h;
    EXPECT_TRUE(FetchAndWait(config, 3600s).IsCompleted());
    EXPECT_EQ(server.RequestCount("/config"), 3);
}

TEST_F(RemoteConfigTest, MissingKeysReadFalseAndEmpty) {
    RemoteConfig config(Options(FileSource(goodDocument)));
    EXPECT_FALSE(config.GetBool("Banner_Ad_Active"));  // never fetched: no defaults
    ASSERT_TRUE(FetchAndWait(config).IsCompleted());
    ASSERT_TRUE(ActivateAndWait(config));
    // An unknown key gives a value object that reports having no value, rather than an error.
    // Reading it is silent, as the empty log at the end confirms.
    const auto missing = config.GetValue("ChangeFreeplayAdTimeTo_60Sec");
    EXPECT_FALSE(missing.HasValue());
    EXPECT_FALSE(missing.AsBool());
    EXPECT_EQ(missing.AsString(), "");
    EXPECT_FALSE(config.GetBool("First_Time_AppOpen"));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(RemoteValueTest, TextsReadAsBooleans) {
    engine::LogCapture log;
    // Case and surrounding white space do not matter, and blank text is a plain false. None of
    // these spellings may write to the log.
    const std::pair<const char*, bool> cases[] = {
        {"true", true}, {"TRUE", true}, {"True", true}, {"t", true},      {"1", true},     {"yes", true},
        {"Y", true},    {"on", true},   {" true\n", true}, {"false", false}, {"0", false}, {"no", false},
        {"off", false}, {"F", false},   {"", false},    {"  ", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(engine::RemoteValue("Switch", text).AsBool(), expected) << '"' << text << '"';
    EXPECT_TRUE(log.Lines().empty());
    // Texts outside the known spellings also read as false, but leave a log line with the key and
    // the text. "2" shows that a number is not taken as true merely for being non-zero.
    for (const char* odd : {"2", "truthy", "{\"a\":1}"}) {
        EXPECT_FALSE(engine::RemoteValue("Switch", odd).AsBool()) << odd;
        EXPECT_TRUE(log.ContainsPart("remote value \"Switch\" is \"" + std::string(odd) + "\", not a boolean"));
    }
}

TEST_F(RemoteConfigTest, EndingAClientCancelsItsFetches) {
    server.Route("/config", {Behaviour::Stall});
    // Declared outside the inner scope because the continuation writes to it after the client is
    // gone.
    std::optional<Task<>> seen;
    {
        RemoteConfig config(Options(server.Url("/config")));
        config.FetchAsync(0s).ContinueOnMainThread([&](const Task<>& done) { seen = done; });
        // Waits until the server has the request, so that the destructor cancels a transfer in
        // progress and not one still unsent.
        ASSERT_TRUE(PumpUntil([&] { return server.RequestCount("/config") == 1; }));
        EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Pending);
    }
    EXPECT_FALSE(seen.has_value());  // delivered by the queue, not by the destructor
    ASSERT_TRUE(PumpUntil([&] { return seen.has_value(); }));
    EXPECT_TRUE(seen->IsCancelled());
    EXPECT_EQ(http.ActiveCount(), 0);
    EXPECT_TRUE(PumpUntil([&] { return server.OpenConnections() == 0; }));

    // CancelFetches does the same for a client that lives on, here with a file fetch.
    RemoteConfig config(Options(FileSource(goodDocument)));
    Task<> fetch = config.FetchAsync(0s);
    config.CancelFetches();
    // The task itself is cancelled at once, without a drain; only continuations wait for the
    // queue.
    EXPECT_TRUE(fetch.IsCancelled());
    MainThreadQueue::Drain();
    EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_FALSE(ActivateAndWait(config));
}

TEST_F(RemoteConfigTest, DefaultSourceIsTheAssetsFile) {
    // The roots are shared by the whole program, so they are saved here and put back at the end
    // for later tests.
    const auto roots = engine::Resources::Roots();
    test::TempFolder first, second;
    engine::Resources::SetRoots({first.Path(), second.Path()});
    // With the file in neither root, the path in the first root is returned although nothing
    // exists there. Once the second root holds the file, that one is chosen.
    EXPECT_EQ(RemoteConfig::DefaultSourceFile(), first / "remote_config.json");
    WriteFile(second / "remote_config.json", goodDocument);
    EXPECT_EQ(RemoteConfig::DefaultSourceFile(), second / "remote_config.json");
    engine::Resources::SetRoots(roots);
}

}  // namespace
