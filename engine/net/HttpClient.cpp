/*
 * Runs HTTP GET requests over libcurl's multi interface without blocking the caller. Get checks
 * the URL and either starts a transfer or queues a refusal. Nothing moves until Poll, which drives
 * libcurl, finishes completed and overdue requests and then runs their callbacks. While a transfer
 * runs, active keeps its request alive, because libcurl holds raw pointers into it. All transfers
 * share one cookie store.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Empty when url may be fetched, else why not.
std::string RefusalOf(const std::string& url) {
    // c_str() is read only up to the NUL, so libcurl would see a shorter URL than the string
    // holds.
    if (url.find('\0') != std::string::npos) return "malformed URL (it holds a NUL byte)";
    CURLU* parsed = curl_url();
    if (!parsed) return "out of memory while reading URL \"" + url + "\"";
    std::string why;
    // The flag lets unknown schemes parse, so that they get the clearer message below. A URL with
    // no scheme fails right here as malformed.
    if (CURLUcode code = curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME); code != CURLUE_OK) {
        why = "malformed URL \"" + url + "\": " + curl_url_strerror(code);
    } else {
        char* scheme = nullptr;
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
        const std::string name = scheme ? scheme : "";
        curl_free(scheme);
        if (name != "http" && name != "https")
            why = "unsupported scheme \"" + name + "\" in URL \"" + url + "\": only http and https are fetched";
    }
    curl_url_cleanup(parsed);
    return why;
}

}  // namespace

HttpClient::HttpClient() : clock(SteadySeconds) {
    GlobalInit();
    multi = curl_multi_init();
    share = curl_share_init();
    curl_share_setopt(static_cast<CURLSH*>(share), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    // This handle makes no transfers; it joins the share so that ClearCookies can reach the common
    // cookie store.
    cookieControl = curl_easy_init();
    curl_easy_setopt(static_cast<CURL*>(cookieControl), CURLOPT_SHARE, static_cast<CURLSH*>(share));
}

// Active requests are dropped without running their callbacks. The easy handles go first because
// libcurl does not free a share that handles still use.
HttpClient::~HttpClient() {
    for (auto& request : active) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi), static_cast<CURL*>(request->easy));
        curl_easy_cleanup(static_cast<CURL*>(request->easy));
        request->easy = nullptr;
    }
    curl_easy_cleanup(static_cast<CURL*>(cookieControl));
    curl_share_cleanup(static_cast<CURLSH*>(share));
    curl_multi_cleanup(static_cast<CURLM*>(multi));
}

HttpClient& HttpClient::Shared() { return Runtime::Current().Services().Http(); }

void HttpClient::SetClock(std::function<double()> secondsNow) { clock = secondsNow ? std::move(secondsNow) : SteadySeconds; }

std::size_t HttpClient::Receive(char* data, std::size_t size, std::size_t count, void* target) {
    auto& request = *static_cast<HttpRequest*>(target);
    const std::size_t bytes = size * count;
    // Checked before appending, so text stays within maxBytes: with a limit of 100 and 90 held, a
    // block of 20 is refused whole and 90 remain. tooLarge tells Finish why the transfer failed.
    if (request.text.size() + bytes > request.maxBytes) {
        request.tooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    request.text.append(data, bytes);
    return bytes;
}

std::shared_ptr<HttpRequest> HttpClient::Get(std::string_view url, int timeoutSeconds, Callback onDone) {
    auto request = std::make_shared<HttpRequest>();
    request->url = std::string(url);
    request->timeoutSeconds = std::max(0, timeoutSeconds);
    request->onDone = std::move(onDone);
    request->maxBytes = maxResponseBytes;
    if (std::string why = RefusalOf(request->url); !why.empty()) {
        request->networkError = true;
        request->error = why;
        Log::Warning("HTTP GET refused: " + why);
        // Not done yet: the next Poll completes it and runs its callback, so onDone is not called
        // from inside Get.
        refused.push_back(request);
        return request;
    }
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpClient::Receive);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->curlError.data());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    curl_easy_setopt(easy, CURLOPT_SHARE, static_cast<CURLSH*>(share));
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // the cookie engine on, no file
    // Two limits are set, libcurl's own and a deadline on clock, which SetClock can replace: 5
    // gives 5000 ms and clock() + 5. With 0 or less neither is set.
    if (request->timeoutSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request->timeoutSeconds) * 1000L);
        request->deadline = clock() + request->timeoutSeconds;
    }
    request->easy = easy;
    curl_multi_add_handle(static_cast<CURLM*>(multi), easy);
    active.push_back(request);
    return request;
}

void HttpClient::Finish(HttpRequest& request, int curlCode, bool timedOut) {
    auto* easy = static_cast<CURL*>(request.easy);
    long status = 0;
    // The status has to be read before the handle is freed below.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(static_cast<CURLM*>(multi), easy);
    curl_easy_cleanup(easy);
    request.easy = nullptr;
    request.done = true;
    request.statusCode = status;
    if (timedOut || curlCode == CURLE_OPERATION_TIMEDOUT) {
        request.networkError = true;
        request.error = "request timed out after " + std::to_string(request.timeoutSeconds) + " s";
    } else if (curlCode != CURLE_OK) {
        request.networkError = true;
        if (request.tooLarge)
            request.error = "response larger than " + std::to_string(request.maxBytes) + " bytes";
        else if (request.curlError[0])
            request.error = request.curlError.data();
        else
            request.error = curl_easy_strerror(static_cast<CURLcode>(curlCode));
    } else if (status >= 400) {
        request.httpError = true;
        request.error = "HTTP error " + std::to_string(status);
    }
    // A status means that a server answered, so even a 500 or a transfer cut off after its headers
    // counts as reachable. A response over the size limit does not count as unreachable.
    if (status > 0) reachability.store(Reachability::Reachable);
    else if (request.networkError && !request.tooLarge) reachability.store(Reachability::Unreachable);
}

void HttpClient::Poll() {
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(multi), &running);

    // The messages die with their transfers, so read them all before finishing any.
    std::vector<std::pair<HttpRequest*, CURLcode>> completed;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        char* owner = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        completed.emplace_back(reinterpret_cast<HttpRequest*>(owner), message->data.result);
    }
    for (auto [request, code] : completed) Finish(*request, code, false);
    // A transfer completed by the perform above is already done, so a response that arrives in the
    // same Poll beats its deadline.
    const double now = clock();
    for (auto& request : active)
        if (!request->done && request->deadline > 0 && now >= request->deadline) Finish(*request, CURLE_OK, true);

    std::vector<std::shared_ptr<HttpRequest>> finished;
    for (auto& request : refused) {
        request->done = true;
        finished.push_back(std::move(request));
    }
    refused.clear();
    // Callbacks run for refused requests first, then for transfers in the order they were started,
    // not the order they completed.
    auto split = std::stable_partition(active.begin(), active.end(), [](const auto& request) { return !request->done; });
    std::move(split, active.end(), std::back_inserter(finished));
    active.erase(split, active.end());

    // Runs over a local list once active and refused are settled, so a callback may start or
    // release requests without disturbing the loop. Releasing one that is already done changes
    // nothing, so its callback still runs.
    for (auto& request : finished) {
        if (!request->onDone) continue;
        auto onDone = std::move(request->onDone);
        request->onDone = nullptr;
        try {
            onDone(*request);
        } catch (const std::exception& e) {
            Log::Error("HTTP callback for " + request->url + " failed: " + e.what());
        }
    }
}

// Cancels an unfinished request at once: its callback will not run, and it ends as a network
// error. A refused one keeps its refusal text, and reachability is left alone.
void HttpClient::Release(const std::shared_ptr<HttpRequest>& request) {
    if (!request || request->done) return;
    if (auto it = std::find(active.begin(), active.end(), request); it != active.end()) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi), static_cast<CURL*>(request->easy));
        curl_easy_cleanup(static_cast<CURL*>(request->easy));
        request->easy = nullptr;
        active.erase(it);
    }
    std::erase(refused, request);
    request->done = true;
    request->networkError = true;
    if (request->error.empty()) request->error = "request released";
    request->onDone = nullptr;
}

// Sleeps until a transfer has activity or the time is up, even with no transfers at all; what
// arrives is handled by the next Poll.
void HttpClient::Wait(int milliseconds) {
    curl_multi_poll(static_cast<CURLM*>(multi), nullptr, 0, std::max(0, milliseconds), nullptr);
}

void HttpClient::ClearCookies() { curl_easy_setopt(static_cast<CURL*>(cookieControl), CURLOPT_COOKIELIST, "ALL"); }

}  // namespace engine
