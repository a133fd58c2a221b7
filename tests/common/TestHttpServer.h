#pragma once
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test {

// A small HTTP/1.1 server on 127.0.0.1 (a free port) for tests of code that makes requests.
// It runs on its own threads; every method may be called from any thread. Each path answers as
// routed; unrouted paths answer 404. Every connection is closed after its answer.
class TestHttpServer {
public:
    enum class Behaviour {
        Answer,      // a status line, headers and the body
        Stall,       // read the request and never answer, until the client gives up or the server stops
        CloseEarly,  // read the request and close without a byte
        Raw,         // write the body as it is (no status line of ours), then close
    };
    struct Reply {
        Behaviour behaviour = Behaviour::Answer;
        int status = 200;
        std::string body;
        std::vector<std::string> headers;  // whole lines without the line end, e.g. "Set-Cookie: a=1"
    };
    struct Request {
        std::string method;
        std::string path;  // with its query
        std::vector<std::pair<std::string, std::string>> headers;
        std::string Header(std::string_view name) const;  // case-insensitive name; empty when absent
    };

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    void Route(const std::string& path, Reply reply);
    int Port() const { return port; }
    std::string Url(std::string_view path) const;  // path starts with '/'

    std::vector<Request> Requests() const;  // in the order they arrived
    int RequestCount(std::string_view path) const;
    // Blocks until count requests have arrived in all, or timeoutMs passed; false on timeout.
    bool WaitForRequests(int count, int timeoutMs) const;
    int OpenConnections() const;  // connections not yet closed by either side

private:
    void AcceptLoop();
    void Serve(int connection);
    bool Stopping() const;

    int listener = -1;
    int wake[2] = {-1, -1};  // written once at shutdown; stays readable for every waiting thread
    int port = 0;
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    std::map<std::string, Reply> routes;
    std::vector<Request> requests;
    int openConnections = 0;
    std::vector<std::thread> connections;
    std::thread acceptor;
};

}  // namespace test
