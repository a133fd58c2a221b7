#pragma once
#include <string>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"

namespace kit {

namespace CorvelindInternetAvailability {
enum class ConnectionResult;
}

// The developer's ad test screen: its buttons are bound to the handlers below, which drive the
// ad controller's public operations by hand (every banner kind, every full-screen format, the
// internet probe), and its text element shows the newest log line written on the main thread.
// Every handler but CheckInternet does nothing while no ad controller lives.
class TestingAds : public engine::Component {
public:
    // How many "=" the log text puts above the line it shows.
    static constexpr int RuleLength = 38;

    engine::Ref<engine::Text> debugText;  // editor; may be absent

    ~TestingAds() override;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void ShowAdaptiveBanner();
    void HideAdaptiveBanner();
    void DestroyAdaptiveBanner();
    void ShowNativeBanner();
    void HideNativeBanner();
    void DestroyNativeBanner();
    void RequestStaticAd();
    void ShowStaticAd();
    void RequestInterstitilAd();
    void ShowInterstitilAd();
    void RequestRewardedAd();
    void ShowRewardedAd();
    void RequestRewardedInterstitialAd();
    void ShowRewardedInterstitialAd();
    void CheckInternet();

    // The log text: a line break, the rule, a line break and the line. Earlier lines are not kept.
    void ShowLogsOnText(const std::string& logString, const std::string& stackTrace, engine::LogLevel type);

    static void Reflect(engine::TypeBuilder<TestingAds>& t);

private:
    static void InternetCallback(CorvelindInternetAvailability::ConnectionResult connectionResult);
    void StopListening();

    int logSink = 0;                   // the log subscription while enabled; 0: none
    std::thread::id mainThread;        // lines written on other threads are not shown
};

}  // namespace kit
