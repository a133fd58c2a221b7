/*
 * Drives internet checks through Network::IsAvailable, mostly against a local HTTP server, and
 * verifies when an answer comes, what it is and how it leaves the AdConstants flags. A test that
 * wants its own pages overrides the WebsiteSettingsData resource before asking, because a check
 * takes its page list from there; StepPolling then moves time on. Two figures carry the timing
 * assertions: an answer waits 2 s after a request has finished, and a request times out after 7 s.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/ui/Text.h"
#include "kit/AdConstants.h"
#include "kit/ConnectionManager.h"
#include "kit/InternetAvailabilityTest.h"
#include "kit/KitServices.h"
#include "kit/Network.h"
#include "tests/common/TestHttpServer.h"
#include "tests/kit/KitFixture.h"

namespace {

using kit::AdConstants;
using namespace kit::CorvelindInternetAvailability;

struct Answer {
    ConnectionResult result;
    double at;  // real seconds
};

class ConnectionManagerTest : public kittest::KitFixture {
protected:
    // The routes cover the ways a page can turn out: success, an HTTP error status, a connection
    // closed early, and a stall that lasts until the client gives up.
    ConnectionManagerTest() {
        server.Route("/ok", {});
        server.Route("/missing", {.status = 404, .body = "no such page"});
        server.Route("/closed", {.behaviour = test::TestHttpServer::Behaviour::CloseEarly});
        server.Route("/stall", {.behaviour = test::TestHttpServer::Behaviour::Stall});
    }

    // Must run before Ask. The separator depends on whether the list built so far is empty: the
    // first address just opens its quote, and later ones are preceded by a comma.
    void Pages(const std::vector<std::string>& paths) {
        std::string list;
        for (const std::string& p : paths) list += (list.empty() ? "\"" : ", \"") + server.Url(p) + "\"";
        OverrideResource("WebsiteSettingsData", "{\"websitesToPing\": [" + list + "]}");
    }

    // Asks for a check; the answers land in `answers`.
    void Ask() {
        Network::IsAvailable([this](ConnectionResult r) { answers.push_back({r, runtime->realTime}); });
    }

    test::TestHttpServer server;
    std::vector<Answer> answers;
};

// The 404 must not settle the check while another page is still open. Nothing may be answered by
// 1.9 s; by 4.9 s the working page has given the single answer.
TEST_F(ConnectionManagerTest, FirstPageFailsSecondWorks) {
    Pages({"/missing", "/ok"});
    Ask();
    EXPECT_TRUE(AdConstants::isInternetBeingChecked) << "the probes' first steps run before IsAvailable returns";
    StepPolling(1.9);
    EXPECT_TRUE(answers.empty()) << "no answer sooner than 2 s after a request finished";
    StepPolling(3);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, ConnectionResult::Working);
    EXPECT_GE(answers[0].at, 2.0);
    EXPECT_TRUE(AdConstants::isInternetAvaialble);
    EXPECT_FALSE(AdConstants::isInternetBeingChecked);
    EXPECT_TRUE(log->Contains("=============== Working Internet at " + server.Url("/ok") + " ==============="));
}

// The closed page fails first and is logged by 3 s without an answer. The stalled page times out
// at 7 s and waits 2 s more, so 3 + 5.5 = 8.5 s is still silent and 9.5 s lies past the answer.
// The final 5 s would expose a second one.
TEST_F(ConnectionManagerTest, EveryPageFailingAnswersOnceAfterTheLastFailureWithinTheTimeout) {
    Pages({"/closed", "/stall"});
    Ask();
    StepPolling(3);
    EXPECT_TRUE(log->Contains("=============== Failed Internet at " + server.Url("/closed") + " ==============="));
    StepPolling(5.5);
    EXPECT_TRUE(answers.empty()) << "the stalled page has not timed out and waited its 2 s yet";
    StepPolling(1.0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, ConnectionResult::CannotReachWebsite);
    EXPECT_NEAR(answers[0].at, 9.0, 0.2) << "7 s timeout plus 2 s, no later";
    EXPECT_FALSE(AdConstants::isInternetAvaialble);
    EXPECT_FALSE(AdConstants::isInternetBeingChecked);
    StepPolling(5);
    EXPECT_EQ(answers.size(), 1u);
}

// The 12 s run well past 7 + 2 = 9 s, when the stalled page's failure falls due, so a late failure
// has time to show up in the flag or as an extra answer.
TEST_F(ConnectionManagerTest, WorkingAnswerIsNotUndoneByALaterFailure) {
    Pages({"/ok", "/stall"});
    Ask();
    StepPolling(12);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, ConnectionResult::Working);
    EXPECT_TRUE(AdConstants::isInternetAvaialble);
    EXPECT_FALSE(log->ContainsPart("Failed Internet")) << "a probe after the answer is discarded silently";
}

TEST_F(ConnectionManagerTest, RequestsWhileOpenOrAfterWorkingAreRefusedAtOnce) {
    Pages({"/ok"});
    Ask();
    std::vector<ConnectionResult> second;
    Network::IsAvailable([&](ConnectionResult r) { second.push_back(r); });
    EXPECT_EQ(second, std::vector<ConnectionResult>{ConnectionResult::NetorkCardDisabled}) << "answered before returning";
    StepPolling(3);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, ConnectionResult::Working) << "the open check still answers its own caller";

    const int requests = server.RequestCount("/ok");
    Network::IsAvailable([&](ConnectionResult r) { second.push_back(r); });
    // An empty callback has to be accepted on the refusal path too. It reports nowhere, so second
    // stays at two entries.
    Network::IsAvailable({});
    StepPolling(3);
    EXPECT_EQ(second.size(), 2u);
    EXPECT_EQ(second.back(), ConnectionResult::NetorkCardDisabled);
    EXPECT_EQ(server.RequestCount("/ok"), requests) << "nothing is fetched once the internet is known to work";
}

// Unlike Working, a CannotReachWebsite answer does not block later requests. The new check reads
// the page list again, so /ok is fetched and /missing keeps its count of 1.
TEST_F(ConnectionManagerTest, RequestAfterAFailingAnswerOpensANewCheck) {
    Pages({"/missing"});
    Ask();
    StepPolling(3);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, ConnectionResult::CannotReachWebsite);

    Pages({"/ok"});
    Ask();
    StepPolling(3);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].result, ConnectionResult::Working);
    EXPECT_EQ(server.RequestCount("/missing"), 1);
    EXPECT_EQ(server.RequestCount("/ok"), 1);
}

TEST_F(ConnectionManagerTest, PageListThatCannotBeUsedIsLoggedAndAnsweredNotReachable) {
    struct Case {
        const char* document;
        const char* logPart;
    };
    const Case cases[] = {
        {R"({"websitesToPing": []})", "lists no web pages"},
        {R"({"websitesToPing": ["http://127.0.0.1:1/", 5]})", "\"websitesToPing\"[1] is not a text"},
        {R"({"websitesToPing": )", "not valid JSON"},
        {R"(["http://127.0.0.1:1/"])", "not a JSON object"},
    };
    // No time is stepped, because an unusable list is answered inside the call. One bad entry
    // spoils the whole list: in the second case the first address is a text, but entry 1, counted
    // from zero, is a number.
    for (const Case& c : cases) {
        OverrideResource("WebsiteSettingsData", c.document);
        answers.clear();
        log->Clear();
        Ask();
        ASSERT_EQ(answers.size(), 1u) << c.document;
        EXPECT_EQ(answers[0].result, ConnectionResult::CannotReachWebsite) << c.document;
        EXPECT_TRUE(log->ContainsPart(c.logPart)) << c.document;
        EXPECT_FALSE(AdConstants::isInternetBeingChecked) << "a later request may open a new check";
    }
}

TEST_F(ConnectionManagerTest, CheckCreatesItsManagerAndTheMainThreadDispatcherAndOutlivesASceneLoad) {
    std::filesystem::create_directories(folder / "assets" / "templates");
    std::ofstream(folder / "assets" / "templates" / (std::string(kit::KitServices::DispatcherTemplate) + ".json"))
        << R"({"name": "Dispatcher", "components": [{"type": "MainThreadDispatcher"}]})";
    ASSERT_FALSE(engine::MainThreadDispatcher::Exists());
    Pages({"/ok"});
    Ask();
    ASSERT_NE(Obj("ConnectionManager"), nullptr);
    EXPECT_NE(Obj("ConnectionManager")->GetComponent<ConnectionManager>(), nullptr);
    EXPECT_TRUE(engine::MainThreadDispatcher::Exists());
    EXPECT_NE(Obj("Dispatcher"), nullptr);
    // The load happens while the check is still open, so the answer arriving afterwards shows that
    // the check does not depend on the scene it started in.
    LoadSceneText(R"({"objects": []})", "Other");
    StepPolling(3);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, ConnectionResult::Working);
}

// Without a call to Pages the shipped list is used. Just the number of answers is asserted, so
// either result passes; 9.2 s is 7 + 2 with a small margin.
TEST_F(ConnectionManagerTest, ShippedPagesAnswerNoLaterThanTheTimeoutAllows) {
    Ask();
    StepPolling(9.2);
    EXPECT_EQ(answers.size(), 1u) << "every shipped page answers or times out within 7 s, plus 2 s";
}

// Destroying the manager in mid-check has to clear isInternetBeingChecked, or the next request
// would be refused as if a check were still open. The 0.1 s step lets the destruction take effect
// first.
TEST_F(ConnectionManagerTest, DestroyedCheckLetsTheNextRequestOpenANewOne) {
    Pages({"/stall"});
    Ask();
    StepPolling(0.5);
    engine::Destroy(Obj("ConnectionManager"));
    StepPolling(0.1);
    EXPECT_FALSE(AdConstants::isInternetBeingChecked);

    Pages({"/ok"});
    Ask();
    StepPolling(3);
    ASSERT_EQ(answers.size(), 1u) << "the cut-short check never answered";
    EXPECT_EQ(answers[0].result, ConnectionResult::Working);
}

TEST_F(ConnectionManagerTest, ExampleScreenShowsTheAnswer) {
    engine::GameObject* screen = engine::GameObject::Create("Screen");
    auto* result = screen->AddComponent<engine::Text>();
    auto* message = engine::GameObject::Create("Message")->AddComponent<engine::Text>();
    auto* example = screen->AddComponent<InternetAvailabilityTest>();
    example->result = result;
    example->message = message;

    Pages({"/missing"});
    example->CheckConnection();
    StepPolling(3);
    EXPECT_EQ(result->text, "Network is not reachable");
    EXPECT_EQ(message->text, "CannotReachWebsite");

    Pages({"/ok"});
    example->CheckConnection();
    StepPolling(3);
    EXPECT_EQ(result->text, "Network connection is available");
    EXPECT_EQ(message->text, "Working");
    // This click follows a Working answer, so it is refused inside the call and the texts change
    // without any stepping.
    example->CheckConnection();
    EXPECT_EQ(result->text, "Network is not reachable");
    EXPECT_EQ(message->text, "NetorkCardDisabled");
}

}  // namespace
