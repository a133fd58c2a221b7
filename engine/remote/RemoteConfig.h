#pragma once
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/remote/FetchInfo.h"
#include "engine/remote/RemoteConfigOptions.h"
#include "engine/remote/RemoteValue.h"
#include "engine/remote/Task.h"

namespace engine {

// The remote configuration client: fetches a flat JSON object of values from an http(s) URL
// (through HttpClient, so the frame loop's Poll drives it) or from a local file, activates them,
// and keeps the active values in the stored settings between runs. No in-app defaults: a key
// that no activation brought reads false / empty. Main thread only; every task's continuation
// arrives through MainThreadQueue.
//
// The source document maps each key to a value: a text is taken as it is, true/false/numbers as
// their JSON text, objects and arrays as their compact JSON text, null as "".
class RemoteConfig {
public:
    using Clock = std::chrono::system_clock;

    explicit RemoteConfig(RemoteConfigOptions options = {});
    ~RemoteConfig();  // fetches in flight end cancelled
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    // The client of the current runtime's services (engine::Services).
    static RemoteConfig& DefaultInstance();
    // Replaces the current run's client; nullptr gives back one of the run's own configuration.
    // Without a current runtime nothing happens.
    static void SetDefaultInstance(std::unique_ptr<RemoteConfig> instance);
    // remote_config.json in the first asset root that has one, else in the first asset root.
    static std::filesystem::path DefaultSourceFile();

    // Asks the source for fresh values, unless the last successful fetch of this run is younger
    // than cacheAge (zero: always ask). Faults when the source cannot be read, answers an HTTP
    // error, times out or gives something that is not a JSON object, and when throttled: more
    // than maxFetchesPerWindow fetches reached the source within throttleWindow.
    Task<> FetchAsync(std::chrono::seconds cacheAge);
    // Makes the values of the last successful fetch active and stores them. The result says
    // whether the active values changed; false when no fetched values wait for activation.
    Task<bool> ActivateAsync();
    // Ends every fetch in flight as cancelled (a failure with reason Error in Info()).
    void CancelFetches();

    FetchInfo Info() const;  // status Pending while a fetch is in flight
    std::map<std::string, RemoteValue> AllValues() const;  // the active values, ordered by key
    RemoteValue GetValue(std::string_view key) const;
    bool GetBool(std::string_view key) const { return GetValue(key).AsBool(); }
    std::string GetString(std::string_view key) const { return GetValue(key).AsString(); }
    const std::string& Source() const;

private:
    struct Core;
    std::shared_ptr<Core> core;
};

}  // namespace engine
