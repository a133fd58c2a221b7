/*
 * Runs engine::HttpClient against a local test server and checks what a request reports once it
 * ends: network error, HTTP error, status, body and error text. Tests route paths on the server,
 * start requests with Get, then pump Poll and Wait, since transfers advance and callbacks arrive
 * there rather than inside Get. The fixture's client reads a virtual clock that moves only when a
 * test changes it, while the pump loops give up on real time. The server's request and connection
 * counts show what reached it and when a connection was dropped.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "tests/common/TestHttpServer.h"

namespace {

using Behaviour = test::TestHttpServer::Behaviour;
using engine::HttpRequest;

class HttpClientTest : public ::testing::Test {
protected:
    // The lambda reads the member on every call, so a test moves the client's time just by adding
    // to now. Members are initialised before this body runs, so the clock already says 100 here.
    HttpClientTest() { client.SetClock([this] { return now; }); }

    // Polls until done() holds; fails the test after a few real seconds instead of hanging.
    bool PumpUntil(const std::function<bool()>& done) {
        // The limit uses the real clock on purpose: now stands still unless a test moves it, so a
        // limit based on it would never be reached.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < limit) {
            // Polling comes before the check, so done() sees the state after at least one Poll,
            // even when the condition could already hold on entry.
            client.Poll();
            if (done()) return true;
            client.Wait(5);
        }
        return false;
    }
    // Callers wrap this in ASSERT_TRUE, which ends the test on false, so results are not read from
    // a request that is still running.
    bool PumpUntilDone(const std::shared_ptr<HttpRequest>& request) {
        return PumpUntil([&] { return request->IsDone(); });
    }

    // Members are destroyed in reverse order, so the client goes first, then the server, then the
    // log. Anything the client logs while being built or torn down still finds the capture in
    // place.
    engine::LogCapture log;
    test::TestHttpServer server;
    engine::HttpClient client;
    double now = 100;  // seconds on the client's virtual clock
};

// One row of the answer table: what the server sends and what the request must then show. The two
// error flags are never both true: an HTTP error is a complete answer with a bad status, a network
// error is a transfer that failed or was cut off.
struct AnswerCase {
    const char* name;
    test::TestHttpServer::Reply reply;
    bool networkError;
    bool httpError;
    // 0 when no status line was understood. A transfer that fails later keeps the status it had:
    // the cut short row expects 200 together with a network error.
    long status;
    std::string text;
    std::string errorPart;  // empty: no error text
};

TEST_F(HttpClientTest, AnswersAndFailuresAreReportedByKind) {
    server.Route("/target", {Behaviour::Answer, 200, "hello", {}});
    // 64 * 1024 is 65536 bytes, so the 100000 byte body of the last row goes over the limit and
    // its error text names 65536. The other bodies are far below it.
    client.SetMaxResponseBytes(64 * 1024);
    // Row i is served at /case<i>. In the cut short row the header promises 100 bytes but only the
    // 11 of "only a part" come, and that partial text stays readable. The redirect to a file URL
    // must fail with the 302 still showing, so a server cannot steer the client to local files.
    const std::vector<AnswerCase> cases = {
        {"ok", {Behaviour::Answer, 200, "hello", {}}, false, false, 200, "hello", ""},
        {"empty", {Behaviour::Answer, 204, "", {}}, false, false, 204, "", ""},
        {"server error", {Behaviour::Answer, 500, "boom", {}}, false, true, 500, "boom", "HTTP error 500"},
        {"unrouted", {}, false, true, 404, "not found", "HTTP error 404"},
        {"closed early", {Behaviour::CloseEarly, 0, "", {}}, true, false, 0, "", "Empty reply"},
        {"cut short", {Behaviour::Raw, 0, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a part", {}}, true, false,
         200, "only a part", "transfer closed"},
        {"not http", {Behaviour::Raw, 0, "\x01\x02 garbage, no status line\r\n\r\n", {}}, true, false, 0, "", "HTTP/0.9"},
        {"redirect", {Behaviour::Answer, 302, "", {"Location: /target"}}, false, false, 200, "hello", ""},
        {"redirect to file", {Behaviour::Answer, 302, "", {"Location: file:///etc/hostname"}}, true, false, 302, "",
         "file"},
        {"too large", {Behaviour::Answer, 200, std::string(100000, 'x'), {}}, true, false, 200, "", "larger than 65536"},
    };
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string path = "/case" + std::to_string(i);
        // The unrouted row stays unregistered, so it gets the server's own 404 answer. Converting
        // the name to std::string compares characters; two const char* would compare addresses.
        if (std::string(cases[i].name) != "unrouted") server.Route(path, cases[i].reply);
        requests.push_back(client.Get(server.Url(path), 5));
    }
    // All at once: the client runs them side by side.
    ASSERT_TRUE(PumpUntil([&] { return client.ActiveCount() == 0; }));
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& expected = cases[i];
        const auto& request = *requests[i];
        SCOPED_TRACE(expected.name);
        EXPECT_TRUE(request.IsDone());
        EXPECT_EQ(request.IsNetworkError(), expected.networkError);
        EXPECT_EQ(request.IsHttpError(), expected.httpError);
        EXPECT_EQ(request.StatusCode(), expected.status);
        // How much of an oversized body is kept is left open, so the text of that row is not
        // compared.
        if (expected.name != std::string("too large")) {
            EXPECT_EQ(request.Text(), expected.text);
        }
        // An empty errorPart needs its own branch: find("") succeeds at position 0 of any string,
        // so the search below would accept an unexpected error.
        if (expected.errorPart.empty()) {
            EXPECT_EQ(request.Error(), "");
        } else {
            EXPECT_NE(request.Error().find(expected.errorPart), std::string::npos) << request.Error();
        }
    }
    EXPECT_EQ(server.RequestCount("/target"), 1);  // the followed redirect
}

TEST_F(HttpClientTest, StalledRequestTimesOutOnTheClientsClock) {
    server.Route("/stall", {Behaviour::Stall});
    auto request = client.Get(server.Url("/stall"), 7);
    // The clock may move only after the server has seen the request, so that the timeout hits a
    // request waiting for its answer and not one still connecting.
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount("/stall") == 1; }));
    // The request started at 100 with a limit of 7 s. At 106.9 it must still be running; the next
    // 0.1 brings the clock to 107, where the limit is reached.
    now += 6.9;
    client.Poll();
    EXPECT_FALSE(request->IsDone());
    now += 0.1;
    client.Poll();
    ASSERT_TRUE(request->IsDone());
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_FALSE(request->IsHttpError());
    EXPECT_EQ(request->Error(), "request timed out after 7 s");
    EXPECT_EQ(client.ActiveCount(), 0);
    // The connection was dropped, so the stalled server side ends too.
    EXPECT_TRUE(PumpUntil([&] { return server.OpenConnections() == 0; }));
}

// Needs a port where nobody listens. Binding to port 0 lets the system pick a free one,
// getsockname reads back which, and closing the socket leaves it without a listener.
TEST_F(HttpClientTest, RefusedConnectionIsANetworkError) {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    // The braces zero the whole structure, so sin_port is 0, which asks the system to choose the
    // port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(probe);  // nothing listens on this port now

    auto request = client.Get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", 7);
    ASSERT_TRUE(PumpUntilDone(request));
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_FALSE(request->IsHttpError());
    EXPECT_EQ(request->StatusCode(), 0);
    // Leaving out the first letter matches both "Connect" and "connect".
    EXPECT_NE(request->Error().find("onnect"), std::string::npos) << request->Error();
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsUrlsAreFetched) {
    server.Route("/ok", {Behaviour::Answer, 200, "hello", {}});
    const std::string hostPort = "127.0.0.1:" + std::to_string(server.Port());
    // Pairs of URL and the reason expected in the error and the log. Several point at the live
    // server's /ok route, so a wrongly sent request would show up in its list. The last URL is
    // built with a length of 20 (16 characters, the NUL, then /ok); without the length the string
    // would end at the NUL and be a valid URL.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"ftp://" + hostPort + "/ok", "unsupported scheme \"ftp\""},
        {"file:///etc/passwd", "unsupported scheme \"file\""},
        {"gopher://" + hostPort + "/ok", "unsupported scheme \"gopher\""},
        {"market://details?id=com.example", "unsupported scheme \"market\""},
        {hostPort + "/ok", "malformed URL"},
        {"", "malformed URL"},
        {std::string("http://127.0.0.1\0/ok", 20), "malformed URL"},
    };
    int calls = 0;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (const auto& [url, why] : refused)
        requests.push_back(client.Get(url, 5, [&](const HttpRequest&) { ++calls; }));
    EXPECT_EQ(calls, 0);  // never called back from inside Get
    client.Poll();
    // A single Poll delivers all the refusals, one callback for each.
    EXPECT_EQ(calls, static_cast<int>(refused.size()));
    for (size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(refused[i].first);
        EXPECT_TRUE(requests[i]->IsDone());
        EXPECT_TRUE(requests[i]->IsNetworkError());
        EXPECT_EQ(requests[i]->Text(), "");
        EXPECT_NE(requests[i]->Error().find(refused[i].second), std::string::npos) << requests[i]->Error();
        EXPECT_TRUE(log.ContainsPart("HTTP GET refused: " + refused[i].second));
    }
    // This has to come before the fetch below, which does reach the server.
    EXPECT_TRUE(server.Requests().empty());

    // Schemes are matched without regard to case, so this one is accepted.
    auto upper = client.Get("HTTP://" + hostPort + "/ok", 5);
    ASSERT_TRUE(PumpUntilDone(upper));
    EXPECT_EQ(upper->Text(), "hello");
}

TEST_F(HttpClientTest, CallbacksComeFromPollAndMayStartMoreRequests) {
    server.Route("/first", {Behaviour::Answer, 200, "one", {}});
    server.Route("/second", {Behaviour::Answer, 200, "two", {}});
    std::vector<std::string> seen;
    std::shared_ptr<HttpRequest> second;
    // The callback calls Get on the client that is running it from Poll, so Poll must cope with a
    // new request appearing while it delivers results. The locals captured by reference are
    // declared before the requests and outlive the pumping.
    auto first = client.Get(server.Url("/first"), 5, [&](const HttpRequest& done) {
        seen.push_back(done.Text());
        second = client.Get(server.Url("/second"), 5, [&](const HttpRequest& next) { seen.push_back(next.Text()); });
    });
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
    client.Poll();
    EXPECT_EQ(seen.size(), 2u);  // each callback runs once
}

TEST_F(HttpClientTest, ReleasedRequestIsDroppedWithoutACallback) {
    server.Route("/stall", {Behaviour::Stall});
    server.Route("/ok", {Behaviour::Answer, 200, "hello", {}});
    int calls = 0;
    // The limit of 0 does not expire at once: the request reaches the server and stays open until
    // it is released.
    auto stalled = client.Get(server.Url("/stall"), 0, [&](const HttpRequest&) { ++calls; });
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount("/stall") == 1; }));
    client.Release(stalled);
    // Releasing twice must have no further effect.
    client.Release(stalled);
    EXPECT_TRUE(stalled->IsDone());
    EXPECT_TRUE(stalled->IsNetworkError());
    EXPECT_EQ(client.ActiveCount(), 0);
    // Besides waiting for the server side to close, this keeps polling, which gives a wrongly kept
    // callback the chance to run before calls is checked.
    EXPECT_TRUE(PumpUntil([&] { return server.OpenConnections() == 0; }));
    EXPECT_EQ(calls, 0);

    auto finished = client.Get(server.Url("/ok"), 5);
    ASSERT_TRUE(PumpUntilDone(finished));
    client.Release(finished);  // releasing after the end keeps the result
    EXPECT_FALSE(finished->IsNetworkError());
    EXPECT_EQ(finished->Text(), "hello");
}

TEST_F(HttpClientTest, DestroyingTheClientDropsRequestsInFlight) {
    server.Route("/stall", {Behaviour::Stall});
    int calls = 0;
    std::shared_ptr<HttpRequest> request;
    {
        engine::HttpClient shortLived;
        request = shortLived.Get(server.Url("/stall"), 0, [&](const HttpRequest&) { ++calls; });
        // PumpUntil drives the fixture's client, so the inner client needs a loop of its own with
        // the same real-time limit.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (server.RequestCount("/stall") == 0 && std::chrono::steady_clock::now() < limit) {
            shortLived.Poll();
            shortLived.Wait(5);
        }
        ASSERT_EQ(server.RequestCount("/stall"), 1);
    }
    EXPECT_EQ(calls, 0);
    // The fixture's client has no requests here; pumping it only passes the time until the server
    // notices the closed connection.
    EXPECT_TRUE(PumpUntil([&] { return server.OpenConnections() == 0; }));
}

TEST_F(HttpClientTest, CookiesAreKeptUntilCleared) {
    server.Route("/login", {Behaviour::Answer, 200, "", {"Set-Cookie: session=abc123; Path=/"}});
    server.Route("/page", {Behaviour::Answer, 200, "page", {}});
    // Returns the Cookie header the server received, not what the client claims to hold. Requests
    // run one at a time here, so the last one recorded is the page just fetched; a missing header
    // reads as empty.
    auto cookieOnNextPage = [&] {
        auto request = client.Get(server.Url("/page"), 5);
        EXPECT_TRUE(PumpUntilDone(request));
        return server.Requests().back().Header("Cookie");
    };
    auto login = client.Get(server.Url("/login"), 5);
    ASSERT_TRUE(PumpUntilDone(login));
    EXPECT_EQ(cookieOnNextPage(), "session=abc123");
    client.ClearCookies();
    EXPECT_EQ(cookieOnNextPage(), "");
}

}  // namespace
