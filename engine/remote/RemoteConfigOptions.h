#pragma once
#include <chrono>
#include <functional>
#include <string>

namespace engine {

class HttpClient;

// How a RemoteConfig fetches and keeps its values.
struct RemoteConfigOptions {
    using Clock = std::chrono::system_clock;

    std::string source;                           // an http(s) URL or a JSON file; empty: RemoteConfig::DefaultSourceFile()
    int fetchTimeoutSeconds = 30;                 // whole seconds per HTTP fetch
    int maxFetchesPerWindow = 5;                  // fetches that reach the source, per window
    std::chrono::seconds throttleWindow{3600};
    std::string storageKey = "RemoteConfig.ActiveValues";  // stored setting with the active values as JSON
    HttpClient* http = nullptr;                   // must outlive the client; nullptr: HttpClient::Shared()
    std::function<Clock::time_point()> clock;     // empty: the system clock
};

}  // namespace engine
