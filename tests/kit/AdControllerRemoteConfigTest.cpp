/*
 * Runs the controller's FetchRemoteConfig against a local HTTP server and checks which device
 * settings JSON it ends with and when the ads start. A test sets the reply for /config, starts the
 * fetch and steps frames while polling, so that the result reaches the controller. A completed
 * fetch gives its values to onRemoteConfigSuccess and may pick a JSON by key; a failed, throttled
 * or cancelled one keeps the JSON set beforehand. The ads start once in either case, while a
 * pending status leaves both steps to the later fetch. The fixture notes the size of the log at
 * that start, which lets tests tell earlier lines from later ones.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/remote/RemoteConfig.h"
#include "engine/storage/Settings.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "tests/common/TestHttpServer.h"
#include "tests/kit/KitFixture.h"

namespace {

using kit::AdController;
using Behaviour = test::TestHttpServer::Behaviour;

// The starting value of jsonDefaultValue. Finding it unchanged is how a test knows that no remote
// JSON was chosen.
constexpr const char* editorJson = R"({"platform": "Android", "androidSettings": []})";
// LineAt compares whole lines, so the colour markup has to be part of the text.
constexpr const char* onlineLine = "<color=Green><b>Remote Config fetched: using the online device settings JSON</b></color>";
constexpr const char* localLine =
    "<color=Red><b>Remote Config fetch failed: using the local device settings JSON</b></color>";

// The fetch can be started on its own; the rest of the start-up chain is the controller's.
class FetchingController : public AdController {
public:
    using AdController::FetchRemoteConfig;
};

// A controller whose remote configuration comes from a server on 127.0.0.1; the log position
// at which ads were initialised (the one loadNextScene of the process) is noted.
class RemoteFetchTest : public kittest::KitFixture {
protected:
    RemoteFetchTest() {
        // The flag is static and would carry over between tests of one process, so it is cleared
        // here and again in the destructor.
        AdController::isInitialized = false;
        auto object = std::make_unique<engine::GameObject>("AdController");
        controller = object->AddComponent<FetchingController>();
        controller->remoteConfigJsonVariablsName = "RemoteDeviceSettings_v2";
        controller->jsonDefaultValue = editorJson;
        runtime->AddRoot(std::move(object));
        // Stores how many lines were logged before the ads started. With 5 lines the value is 5:
        // indexes 0 to 4 came before the start, and index 5 is the first line after it.
        AdController::loadNextScene.Add({[this] { initializedAt.push_back(log->Texts().size()); }, this});
        AdController::onRemoteConfigSuccess.Add(
            {[this](const AdController::RemoteValues& values) { received.push_back(values); }, this});
        UseServer("/config");
    }
    ~RemoteFetchTest() override {
        // Both events are static and their listeners hold this, so they must go with the fixture.
        // The key alone identifies them, hence the null function.
        AdController::loadNextScene.Remove({nullptr, this});
        AdController::onRemoteConfigSuccess.Remove({nullptr, this});
        // The runtime goes first and takes the controller with it; the RemoteConfig instance that
        // the controller fetches from is removed after that.
        runtime.reset();
        engine::RemoteConfig::SetDefaultInstance(nullptr);
        AdController::isInitialized = false;
    }

    // Replacing the default instance also stands for a new run of the program: the new client
    // starts from the values kept in Settings.
    void UseServer(const std::string& path, int maxFetches = 5) {
        engine::RemoteConfigOptions options;
        options.source = server.Url(path);
        options.http = http;
        // Bounds a reply that stalls; tests that wait for the timeout have to step longer than
        // this.
        options.fetchTimeoutSeconds = 2;
        options.maxFetchesPerWindow = maxFetches;
        engine::RemoteConfig::SetDefaultInstance(std::make_unique<engine::RemoteConfig>(options));
    }
    void Serve(const std::string& body) { server.Route("/config", {.body = body}); }
    engine::RemoteConfig& Remote() { return engine::RemoteConfig::DefaultInstance(); }

    // Where `line` first stands in the log; -1 when it is not there.
    long LineAt(const std::string& line) const {
        // The first occurrence counts, and its index can be compared directly with the values in
        // initializedAt.
        const auto texts = log->Texts();
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == line) return static_cast<long>(i);
        return -1;
    }

    test::TestHttpServer server;
    // Not owned: the controller belongs to the runtime's object tree, so the pointer is good until
    // the runtime is reset.
    FetchingController* controller = nullptr;
    std::vector<std::size_t> initializedAt;
    std::vector<AdController::RemoteValues> received;
};

struct KeyCase {
    const char* name;
    const char* document;
    const char* chosen;  // the JSON the controller ends with; null: the editor's
};

class RemoteJsonKey : public RemoteFetchTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(RemoteJsonKey, FirstKeyTheConfiguredNameContainsPicksTheJson) {
    const KeyCase& c = GetParam();
    // A key matches when it is part of RemoteDeviceSettings_v2, not the other way round.
    // DeviceSettings_v2 matches; RemoteDeviceSettings_v2_beta is longer than the name and cannot.
    Serve(c.document);
    controller->FetchRemoteConfig();
    StepPolling(1);
    EXPECT_EQ(controller->jsonDefaultValue, c.chosen ? c.chosen : editorJson);
    ASSERT_EQ(received.size(), 1u) << "the listeners get every value, matched or not";
    EXPECT_EQ(received[0], Remote().AllValues());
    EXPECT_EQ(controller->fetchValue, Remote().AllValues());
    EXPECT_TRUE(log->Contains("Fetch completed successfully!"));
    EXPECT_NE(LineAt(onlineLine), -1);
    EXPECT_EQ(LineAt(localLine), -1);
    ASSERT_EQ(initializedAt.size(), 1u);
    // The stored count is greater than the line's index just when the line was already logged, so
    // the choice was announced before the ads started.
    EXPECT_GT(static_cast<long>(initializedAt[0]), LineAt(onlineLine));
    EXPECT_TRUE(log->ContainsPart("Remote data loaded and ready (last fetch time "));
    EXPECT_TRUE(AdController::isInitialized);
}

// Device wins over RemoteDevice although it stands second in the document, as the service's order
// counts. An object value arrives as compact JSON text, a string value as its contents.
INSTANTIATE_TEST_SUITE_P(
    Keys, RemoteJsonKey,
    testing::Values(
        KeyCase{"KeyPartOfTheName", R"({"Banner_Ad_Active": true, "DeviceSettings_v2": {"platform": "Ios"}})",
                R"({"platform":"Ios"})"},
        KeyCase{"KeyLongerThanTheName", R"({"RemoteDeviceSettings_v2_beta": "{\"platform\": \"Ios\"}"})", nullptr},
        KeyCase{"FirstOfSeveralInTheServicesOrder", R"({"RemoteDevice": "second", "Device": "first"})", "first"},
        KeyCase{"NoKeyMatches", R"({"Banner_Ad_Active": true, "Play_Button_Ad": false})", nullptr},
        KeyCase{"NoValuesAtAll", "{}", nullptr}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    test::TestHttpServer::Reply reply;
    const char* reasonLine;  // written after ads were initialised
};

class RemoteFetchFailure : public RemoteFetchTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(RemoteFetchFailure, KeepsTheEditorJsonAndStillStartsTheAds) {
    const FailureCase& c = GetParam();
    server.Route("/config", c.reply);
    // The key DeviceSettings would match the configured name, so these stored values could be
    // picked. After a failed fetch the editor's JSON must win over them.
    engine::Settings::SetString("RemoteConfig.ActiveValues", R"({"DeviceSettings": "from an earlier run"})");
    UseServer("/config");  // a client that starts with an earlier run's values
    controller->FetchRemoteConfig();
    // Three seconds, because the stalled reply ends only when the fetch timeout of 2 s has passed.
    StepPolling(3);
    EXPECT_TRUE(log->Contains("Fetch encountered an error."));
    EXPECT_FALSE(log->Contains("Fetch completed successfully!"));
    EXPECT_EQ(controller->jsonDefaultValue, editorJson);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(LineAt(onlineLine), -1);
    ASSERT_EQ(initializedAt.size(), 1u);
    const long local = LineAt(localLine), reason = LineAt(c.reasonLine);
    ASSERT_NE(local, -1);
    ASSERT_NE(reason, -1);
    EXPECT_LT(local, static_cast<long>(initializedAt[0]));
    // Equal counts as after: the line whose index is the stored count is the first one written
    // once the listener has run.
    EXPECT_GE(reason, static_cast<long>(initializedAt[0])) << "the reason comes after the ads started";
}

// The rows share one reason line: a server error, a body that cannot be used, a timeout and a
// closed connection are not told apart in the log.
INSTANTIATE_TEST_SUITE_P(
    Failures, RemoteFetchFailure,
    testing::Values(
        FailureCase{"ServerError", {.status = 500, .body = "down"}, "Fetch failed for unknown reason"},
        FailureCase{"Garbled", {.body = "{\"Banner_Ad_Active\": tru"}, "Fetch failed for unknown reason"},
        FailureCase{"NotAnObject", {.body = "[1, 2, 3]"}, "Fetch failed for unknown reason"},
        FailureCase{"Slow", {.behaviour = Behaviour::Stall}, "Fetch failed for unknown reason"},
        FailureCase{"ClosedWithoutAnswer", {.behaviour = Behaviour::CloseEarly}, "Fetch failed for unknown reason"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(RemoteFetchTest, ThrottledFetchUsesTheEditorJsonThenSaysUntilWhen) {
    // A limit of 0 fetches refuses even the first, so the throttled path runs without a request.
    // The served value would betray one that got through.
    UseServer("/config", 0);
    Serve(R"({"DeviceSettings": "never fetched"})");
    controller->FetchRemoteConfig();
    StepPolling(0.5);
    EXPECT_EQ(server.RequestCount("/config"), 0);
    EXPECT_EQ(controller->jsonDefaultValue, editorJson);
    ASSERT_EQ(initializedAt.size(), 1u);
    const auto texts = log->Texts();
    ASSERT_LT(initializedAt[0], texts.size());
    bool throttledAfter = false;
    // Starts at the first line after the ads began. The test is for a prefix, since the rest of
    // the line varies.
    for (std::size_t i = initializedAt[0]; i < texts.size(); ++i)
        throttledAfter |= texts[i].rfind("Fetch throttled until ", 0) == 0;
    EXPECT_TRUE(throttledAfter);
    EXPECT_FALSE(log->Contains("Fetch failed for unknown reason"));
}

TEST_F(RemoteFetchTest, CancelledFetchIsNotReportedCompleted) {
    server.Route("/config", {.behaviour = Behaviour::Stall});
    controller->FetchRemoteConfig();
    // Well short of the 2 s timeout, so it is the cancel that ends the stalled fetch.
    StepPolling(0.2);
    Remote().CancelFetches();
    StepPolling(0.2);
    EXPECT_TRUE(log->Contains("Fetch canceled."));
    EXPECT_FALSE(log->Contains("Fetch completed successfully!"));
    EXPECT_FALSE(log->Contains("Fetch encountered an error."));
    EXPECT_NE(LineAt(localLine), -1) << "the status says the fetch failed";
    // The ads start after a cancel as well, so the start-up does not hang on the fetch.
    EXPECT_EQ(initializedAt.size(), 1u);
}

// A fetch that finished while another is still in flight: the service reports Pending, and this
// result neither picks a JSON nor starts the ads; the later one does.
TEST_F(RemoteFetchTest, PendingStatusWaitsForTheLaterFetch) {
    Serve(R"({"DeviceSettings": "online"})");
    controller->FetchRemoteConfig();
    // Polls the HTTP client directly and runs no frame, so the transfer ends while its result
    // still waits for the main thread. The bound of 500 rounds turns a missing answer into a
    // failed assertion instead of a hang.
    for (int i = 0; i < 500 && http->ActiveCount() > 0; ++i) {
        http->Wait(2);
        http->Poll();
    }
    ASSERT_EQ(http->ActiveCount(), 0) << "the first fetch was never answered";
    controller->FetchRemoteConfig();  // before the first result reaches the main thread
    // One frame is enough to deliver the first result, and few enough that the second is still
    // out.
    runtime->Frame();
    EXPECT_TRUE(log->Contains("Latest Fetch call still pending."));
    EXPECT_TRUE(initializedAt.empty());
    EXPECT_EQ(controller->jsonDefaultValue, editorJson);
    StepPolling(1);
    EXPECT_EQ(controller->jsonDefaultValue, "online");
    EXPECT_EQ(initializedAt.size(), 1u);
}

TEST_F(RemoteFetchTest, ActivatedValuesAreTheSwitchesOfTheRunAndOfTheNextOne) {
    Serve(R"({"Banner_Ad_Active": true, "AppOpen_Ad_Active": false})");
    // A key without a value reads as false, so the true found later must come from the fetched
    // document.
    EXPECT_FALSE(Remote().GetBool("Banner_Ad_Active"));
    controller->FetchRemoteConfig();
    StepPolling(1);
    EXPECT_TRUE(Remote().GetBool("Banner_Ad_Active"));
    EXPECT_FALSE(Remote().GetBool("AppOpen_Ad_Active"));
    // Nothing is fetched from this path, so the switch below can only come from values kept when
    // the earlier fetch was activated.
    UseServer("/gone");  // the next run's client, before any fetch of its own
    EXPECT_TRUE(Remote().GetBool("Banner_Ad_Active"));
}

}  // namespace
