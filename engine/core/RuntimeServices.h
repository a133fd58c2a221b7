#pragma once
#include <memory>

namespace engine {

class HttpClient;
class RemoteConfig;
class Runtime;

// The outside services a runtime runs with (the ads and consent SDKs, remote configuration,
// analytics, device information, HTTP, ...), as far as the frame loop and the layers under the
// services need them. The app builds one set per run and hands it to the runtime; a test hands
// it a set of its own. engine::Services (engine/services/Services.h) is the set.
class RuntimeServices {
public:
    virtual ~RuntimeServices() = default;

    // Once, when the runtime takes the set over: the services' clocks start following its real clock.
    virtual void Attach(Runtime& runtime) = 0;
    // Once per frame on the main thread, right after the clocks moved: delivers what fell due
    // and moves HTTP transfers on.
    virtual void OnFrame(Runtime& runtime) = 0;

    virtual HttpClient& Http() = 0;
    virtual RemoteConfig& RemoteConfiguration() = 0;
    // nullptr gives back a fresh client of the run's own configuration.
    virtual void ReplaceRemoteConfiguration(std::unique_ptr<RemoteConfig> config) = 0;
};

}  // namespace engine
