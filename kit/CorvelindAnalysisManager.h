#pragma once
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/services/analytics/AnalyticsParameter.h"
#include "engine/services/ads/AdResponseInfo.h"
#include "engine/services/ads/PaidValue.h"

namespace kit {

// The back end of the typed events.
enum class AnalyticsType {
    ENGINE = 0,  // the engine analytics
    CLOUD = 1,   // the cloud analytics; paid revenue is accumulated first
    SOCIAL = 2,  // nowhere, silently
    NONE = 3,    // nowhere; each typed event logs "No analytics sent"
};

// The kit's analytics entry point: ad states, paid revenue, the device tier and the game's button
// events become named events for one of two back ends. It lives from the kit's first scene for
// the whole process. Main thread only: the ads SDK's handlers hand their reports over to the main
// thread first, so each stored revenue total is read, added to and written by one thread.
class CorvelindAnalysisManager : public engine::Component {
public:
    // The stored revenue of one ad kind not yet reported is kept under this prefix + the ad word.
    static constexpr const char* RevenueKeyPrefix = "tROAS";

    // The live manager; set when one is created while none lives, never cleared.
    static inline engine::Ref<CorvelindAnalysisManager> Instance;

    AnalyticsType analyticsType = AnalyticsType::ENGINE;  // editor

    // "Ads_Analysis" for an ad word, then "Game_Version" once per run.
    void AdAnalysis(const std::string& adType);
    // One paid impression of the ad kind adString (BANNER ... OPEN_AD).
    void PaidAdAnalytics(const std::string& adString, const engine::ads::AdResponseInfo& info,
                         const engine::ads::PaidValue& args);
    void DeviceSettings(const std::string& Analysis);
    void checkGraphicMemory(const std::string& deviceModel, const std::string& DeviceGraphicsMemory);
    // A cloud event named `text`, without parameters (the game's button events). Virtual so that
    // a stand-in can take the events where no back end is wired.
    virtual void CustomEvent(const std::string& text);
    void GameVersion();
    void miniEvents(const std::string& eventType);
    void LevelStartAnalysis(const std::string& level);
    void LevelCompleteAnalysis(const std::string& level);
    void LevelWinAnalysis(const std::string& level);
    void LevelLoseAnalysis(const std::string& level);
    void AdStates(const std::string& adType);
    void CrossPromoAds(const std::string& adType, const std::string& status);
    // Remote-configuration outcomes are not reported anywhere.
    void sendRemoteConfigAnalytics(const std::string& eventName);
    void sendRemoteConfigDeviceAnalytics(const std::string& eventName);
    void AttributionConnect();

    void Awake() override;

    // A cloud send whose failure is logged (the client's own description) and passed over; true
    // when it went out. Needs no manager: senders that go to the cloud directly use it too.
    static bool GuardedCloud(const std::string& name, const std::vector<engine::AnalyticsParameter>& parameters);

    static void Reflect(engine::TypeBuilder<CorvelindAnalysisManager>& t) {
        t.Field("analyticsType", &CorvelindAnalysisManager::analyticsType)
            .Op("AdAnalysis", &CorvelindAnalysisManager::AdAnalysis)
            .Op("DeviceSettings", &CorvelindAnalysisManager::DeviceSettings)
            .Op("CustomEvent", &CorvelindAnalysisManager::CustomEvent)
            .Op("miniEvents", &CorvelindAnalysisManager::miniEvents)
            .Op("LevelStartAnalysis", &CorvelindAnalysisManager::LevelStartAnalysis)
            .Op("LevelCompleteAnalysis", &CorvelindAnalysisManager::LevelCompleteAnalysis)
            .Op("LevelWinAnalysis", &CorvelindAnalysisManager::LevelWinAnalysis)
            .Op("LevelLoseAnalysis", &CorvelindAnalysisManager::LevelLoseAnalysis)
            .Op("AdStates", &CorvelindAnalysisManager::AdStates);
    }

private:
    using Dictionary = std::map<std::string, engine::AnalyticsValue>;

    // An event by the back-end rule: the engine dictionary or the cloud parameters.
    void Typed(const std::string& name, const Dictionary& engineValues, const std::string& cloudName,
               const std::vector<engine::AnalyticsParameter>& cloudParameters);
    void AddEngineEvent(const std::string& EventName, const Dictionary& values);
    void LevelEvent(const std::string& engineName, const std::string& cloudParameter, const std::string& level);
    void AccumulateCloudRevenue(const std::string& adString, const engine::ads::AdResponseInfo& info,
                                const engine::ads::PaidValue& args);

    bool isFirstTime = true;  // "Game_Version" not yet sent in this run
};

}  // namespace kit
