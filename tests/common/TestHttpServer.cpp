/*
 * Serves canned HTTP replies over loopback sockets and records what was asked. One thread accepts
 * connections and starts a further thread for each, which reads a request head, looks up the
 * route, stores the request and acts out the reply. The mutex guards the routes, the requests, the
 * connection count and the list of threads. A pipe written at shutdown wakes every thread that
 * waits in poll, so the destructor can join them all.
 */
#include "tests/common/TestHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace test {
namespace {

const char* ReasonOf(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts keep negative char values away from tolower, for which they are undefined.
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// send may take just part of the bytes, so the loop goes on from where it stopped. A client that
// hung up ends it quietly: MSG_NOSIGNAL turns the SIGPIPE that would kill the test process into an
// error return.
void SendAll(int socket, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

// Expects the head without its closing blank line, as Serve cuts it.
TestHttpServer::Request Parse(const std::string& head) {
    TestHttpServer::Request request;
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so the path is the 6 characters from
    // 4, "/a?x=1".
    const size_t space1 = first.find(' '), space2 = first.find(' ', space1 + 1);
    request.method = first.substr(0, space1);
    if (space1 != std::string::npos) request.path = first.substr(space1 + 1, space2 - space1 - 1);
    // Each round moves lineEnd to the end of the next line; the last line has none, which gives
    // npos and ends the loop. A line without a colon is skipped.
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        // A value of nothing but spaces becomes empty, since erase then gets npos as its count.
        value.erase(0, value.find_first_not_of(' '));
        request.headers.emplace_back(line.substr(0, colon), value);
    }
    return request;
}

}  // namespace

std::string TestHttpServer::Request::Header(std::string_view name) const {
    // With a repeated header the first one wins.
    for (const auto& [key, value] : headers)
        if (SameText(key, name)) return value;
    return {};
}

TestHttpServer::TestHttpServer() {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 || pipe2(wake, O_CLOEXEC) != 0) throw std::runtime_error("test HTTP server: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then writes the chosen one back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 64) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("test HTTP server: cannot listen on 127.0.0.1");
    port = ntohs(address.sin_port);
    // Started last, as the loop uses the listener and the pipe at once.
    acceptor = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    // Nobody reads this byte, so the pipe stays readable for all the threads that poll it.
    const char byte = 1;
    (void)!write(wake[1], &byte, 1);
    // The acceptor goes first: once it has ended, no further thread can be added to connections.
    acceptor.join();
    std::vector<std::thread> serving;
    {
        std::lock_guard lock(mutex);
        // The threads are joined without the lock, because Serve takes the mutex before it ends
        // and would otherwise wait forever.
        serving.swap(connections);
    }
    for (auto& thread : serving) thread.join();
    close(listener);
    close(wake[0]);
    close(wake[1]);
}

void TestHttpServer::Route(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex);
    // Replaces an earlier reply for the path; a request already being answered keeps its own copy.
    routes[path] = std::move(reply);
}

std::string TestHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

std::vector<TestHttpServer::Request> TestHttpServer::Requests() const {
    std::lock_guard lock(mutex);
    return requests;
}

int TestHttpServer::RequestCount(std::string_view path) const {
    std::lock_guard lock(mutex);
    // Compares the whole path with its query, so "/a" does not count a request for "/a?x=1".
    return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const Request& r) { return r.path == path; }));
}

bool TestHttpServer::WaitForRequests(int count, int timeoutMs) const {
    std::unique_lock lock(mutex);
    // Counts from the server's start, so it returns at once if enough requests came before the
    // call.
    return arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return static_cast<int>(requests.size()) >= count; });
}

int TestHttpServer::OpenConnections() const {
    std::lock_guard lock(mutex);
    return openConnections;
}

bool TestHttpServer::Stopping() const {
    pollfd probe{wake[0], POLLIN, 0};
    // A timeout of 0 makes this a check that does not block.
    return poll(&probe, 1, 0) > 0;
}

void TestHttpServer::AcceptLoop() {
    for (;;) {
        pollfd watched[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) continue;
        // The pipe is looked at before the listener, so a shutdown wins over a waiting client.
        if (watched[1].revents) return;
        if (!(watched[0].revents & POLLIN)) continue;
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        // Held over both steps, so the count and the thread list change together.
        std::lock_guard lock(mutex);
        ++openConnections;
        connections.emplace_back([this, connection] { Serve(connection); });
    }
}

void TestHttpServer::Serve(int connection) {
    std::string head;
    bool complete = false;
    char buffer[4096];
    while (!complete) {
        pollfd watched[2] = {{connection, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) continue;
        // A stop, a hang-up or an error leaves complete false: the connection is closed with no
        // answer and no record.
        if (watched[1].revents) break;
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<size_t>(n));
        // Searches the whole text so far, because the blank line may be split between two reads.
        complete = head.find("\r\n\r\n") != std::string::npos;
    }
    Reply reply{Behaviour::Answer, 404, "not found", {}};
    if (complete) {
        Request request = Parse(head.substr(0, head.find("\r\n\r\n")));
        std::lock_guard lock(mutex);
        // Routes are looked up without the query: "/a?x=1" uses the route "/a", while the record
        // keeps the full path.
        const std::string route = request.path.substr(0, request.path.find('?'));
        if (auto it = routes.find(route); it != routes.end()) reply = it->second;
        // Recorded before the answer is sent, so a client that has its answer will find its
        // request in Requests().
        requests.push_back(std::move(request));
        arrived.notify_all();
    }
    if (complete) {
        switch (reply.behaviour) {
            case Behaviour::Answer: {
                std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonOf(reply.status) + "\r\n";
                out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
                for (const auto& line : reply.headers) out += line + "\r\n";
                out += "\r\n" + reply.body;
                SendAll(connection, out);
                break;
            }
            case Behaviour::Raw:
                SendAll(connection, reply.body);
                break;
            case Behaviour::Stall:
                // Until the client hangs up or the server stops.
                while (!Stopping()) {
                    pollfd watched[2] = {{connection, POLLIN, 0}, {wake[0], POLLIN, 0}};
                    if (poll(watched, 2, -1) < 0) continue;
                    if (watched[1].revents) break;
                    // Further bytes from the client are dropped; 0 or less means it hung up or
                    // failed.
                    if (recv(connection, buffer, sizeof buffer, 0) <= 0) break;
                }
                break;
            case Behaviour::CloseEarly:
                break;
        }
    }
    shutdown(connection, SHUT_WR);
    close(connection);
    std::lock_guard lock(mutex);
    // Counted down after the close, so a client may see the end of the connection slightly before
    // OpenConnections() drops.
    --openConnections;
}

}  // namespace test
