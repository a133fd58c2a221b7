#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/HttpRequest.h"

namespace engine {

// HTTP GETs over libcurl's multi interface, advanced by Poll() once per frame: nothing blocks
// the calling thread. One cookie jar is shared by every request of a client. Only http and https
// URLs are fetched, redirects included; https peers are verified. A client is used from one
// thread (the main thread for Shared()).
class HttpClient {
public:
    using Callback = std::function<void(const HttpRequest&)>;

    HttpClient();
    ~HttpClient();  // drops requests in flight without calling them back
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // What the last finished transfer showed of the network: a server answered, or the transfer
    // failed on the way (refused, unreachable, timed out). Released and refused requests tell nothing.
    enum class Reachability { Unknown, Reachable, Unreachable };

    // The client of the run's services, which the frame loop polls (the current runtime's).
    static HttpClient& Shared();

    // Starts a GET. timeoutSeconds bounds the whole request (0: none). onDone, when given, is
    // called from a later Poll once the request is done, also for a URL that was refused.
    std::shared_ptr<HttpRequest> Get(std::string_view url, int timeoutSeconds, Callback onDone = {});
    // Cancels the request if it is still in flight; its callback is not called. Safe to repeat.
    void Release(const std::shared_ptr<HttpRequest>& request);

    // Moves every transfer on without blocking, then finishes what completed or timed out and
    // calls back. Callbacks may start and release requests.
    void Poll();
    // Blocks up to milliseconds for network activity: for tests and tools, never the frame loop.
    void Wait(int milliseconds);
    int ActiveCount() const { return static_cast<int>(active.size() + refused.size()); }

    // Safe from any thread (the ads SDK asks it on its own thread).
    Reachability LastReachability() const { return reachability.load(); }

    // Forgets every cookie the client has received.
    void ClearCookies();

    // Seconds on the clock that timeouts count on; the steady wall clock by default. A runtime
    // with a virtual clock passes its real-time clock here. libcurl also stops a transfer once
    // its timeout has passed on the wall clock, whichever comes first.
    void SetClock(std::function<double()> secondsNow);
    void SetMaxResponseBytes(std::size_t bytes) { maxResponseBytes = bytes; }  // 8 MiB by default

private:
    static std::size_t Receive(char* data, std::size_t size, std::size_t count, void* request);
    void Finish(HttpRequest& request, int curlCode, bool timedOut);

    void* multi = nullptr;
    void* share = nullptr;
    void* cookieControl = nullptr;  // a transfer that is never run, for reaching the shared jar
    std::vector<std::shared_ptr<HttpRequest>> active;
    std::vector<std::shared_ptr<HttpRequest>> refused;  // finished at the next Poll
    std::function<double()> clock;
    std::size_t maxResponseBytes = 8u << 20;
    std::atomic<Reachability> reachability{Reachability::Unknown};
};

}  // namespace engine
