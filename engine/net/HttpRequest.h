#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

class HttpClient;

// One GET made by HttpClient. Its fields change only inside HttpClient::Poll, on the thread that
// polls; read them from there.
class HttpRequest {
public:
    const std::string& Url() const { return url; }
    int TimeoutSeconds() const { return timeoutSeconds; }  // 0: no timeout
    bool IsDone() const { return done; }                   // finished, failed, timed out or released
    // The transfer failed: refused, unreachable, timed out, cut short, bad URL or scheme, released.
    bool IsNetworkError() const { return networkError; }
    bool IsHttpError() const { return httpError; }  // the server answered with a status >= 400
    long StatusCode() const { return statusCode; }  // 0 until a status line arrived
    const std::string& Error() const { return error; }  // empty when the request succeeded
    const std::string& Text() const { return text; }    // the response body

private:
    friend class HttpClient;

    std::string url;
    int timeoutSeconds = 0;
    bool done = false;
    bool networkError = false;
    bool httpError = false;
    bool tooLarge = false;
    std::size_t maxBytes = 0;
    long statusCode = 0;
    std::string error;
    std::string text;
    double deadline = 0;                 // on the client's clock; 0: none
    void* easy = nullptr;                // the libcurl transfer while in flight
    std::array<char, 256> curlError{};   // libcurl's message buffer (CURL_ERROR_SIZE)
    std::function<void(const HttpRequest&)> onDone;
};

}  // namespace engine
