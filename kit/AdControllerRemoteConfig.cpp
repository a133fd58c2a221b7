// The remote-configuration fetch of the ad controller's start-up chain: fetch, report the outcome,
// activate, hand every value to the listeners, pick the device-settings JSON by the configured
// key name, then initialise ads. A failed fetch keeps the JSON set in the scene.
#include <chrono>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/remote/RemoteConfig.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/CorvelindAnalysisManager.h"

namespace kit {
namespace {

using engine::Log;

// The analytics manager is meant to exist from the kit's first scene on; without one the
// reports are skipped rather than taking the start of the ads down with them.
void Report(const char* word) {
    if (CorvelindAnalysisManager* analytics = CorvelindAnalysisManager::Instance.Get())
        analytics->sendRemoteConfigAnalytics(word);
}

void ReportJson(const char* word) {
    if (CorvelindAnalysisManager* analytics = CorvelindAnalysisManager::Instance.Get())
        analytics->sendRemoteConfigDeviceAnalytics(word);
}

}  // namespace

void AdController::FetchRemoteConfig() {
    try {
        FetchDataAsync();
    } catch (const std::exception& e) {
        Log::Error(e.what());
    }
}

engine::Task<> AdController::FetchDataAsync() {
    const engine::Ref<AdController> self(this);
    // A cache age of zero: always ask the server.
    return engine::RemoteConfig::DefaultInstance().FetchAsync(std::chrono::seconds(0)).ContinueOnMainThread([self](const engine::Task<>& fetch) {
        if (AdController* controller = self.Get()) controller->FetchComplete(fetch);
    });
}

void AdController::FetchComplete(const engine::Task<>& fetchTask) {
    try {
        if (fetchTask.IsCancelled()) {
            Report("FETCH_CANCELED");
            Log::Info("Fetch canceled.");
        } else if (fetchTask.IsFaulted()) {
            Report("FETCH_ERROR");
            Log::Info("Fetch encountered an error.");
        } else if (fetchTask.IsCompleted()) {
            Report("FETCH_COMPLETED");
            Log::Info("Fetch completed successfully!");
        }
        engine::RemoteConfig& remote = engine::RemoteConfig::DefaultInstance();
        const engine::FetchInfo info = remote.Info();
        switch (info.lastFetchStatus) {
            case engine::LastFetchStatus::Success: {
                const engine::Ref<AdController> self(this);
                remote.ActivateAsync().ContinueOnMainThread([self, info](const engine::Task<bool>&) {
                    Report("FETCH_COMPLETED_UNZIPPED");
                    Log::Info("Remote data loaded and ready (last fetch time " + engine::FetchInfo::TimeText(info.fetchTime) +
                              ").");
                });
                FetchKeysFromRemoteConfig();
                break;
            }
            case engine::LastFetchStatus::Failure:
            // A fetch that has finished without any status yet has brought nothing either.
            case engine::LastFetchStatus::NoFetchYet:
                ReportJson("LOCAL_JSON");
                Log::Info(AdConstants::Colorize("Remote Config fetch failed: using the local device settings JSON",
                                                "Red", true));
                InitializeAds();
                if (info.lastFetchFailureReason == engine::FetchFailureReason::Throttled) {
                    Report("FETCH_COMPLETED_UNZIPPING_THROTTLED");
                    Log::Info("Fetch throttled until " + engine::FetchInfo::TimeText(info.throttledEndTime));
                } else if (info.lastFetchFailureReason == engine::FetchFailureReason::Error) {
                    Report("FETCH_COMPLETED_UNZIPPING_ERROR");
                    Log::Info("Fetch failed for unknown reason");
                }
                break;
            case engine::LastFetchStatus::Pending:
                Report("FETCH_COMPLETED_UNZIPPED_PENDING");
                Log::Info("Latest Fetch call still pending.");
                break;
        }
    } catch (const std::exception& e) {
        Log::Error(e.what());
    }
}

void AdController::FetchKeysFromRemoteConfig() {
    try {
        fetchValue = engine::RemoteConfig::DefaultInstance().AllValues();
        RemoteConfigSuccess(fetchValue);
        // The configured name is searched for each key (not the key for the name), in the
        // service's order; the first key it contains wins.
        for (const auto& [key, value] : fetchValue) {
            if (remoteConfigJsonVariablsName.find(key) != std::string::npos) {
                jsonDefaultValue = value.AsString();
                break;
            }
        }
    } catch (const std::exception& e) {
        Log::Error(e.what());
    }
    ReportJson("ONLINE_JSON");
    Log::Info(AdConstants::Colorize("Remote Config fetched: using the online device settings JSON", "Green", true));
    InitializeAds();
}

}  // namespace kit
