#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "kit/CorvelindAnalysisManager.h"

namespace kit {

// The one ad controller; every ad call of the game goes through `instance` after a liveness
// test (`if (AdController::instance)`). This is the controller's interface as the game sees it;
// the ad formats behind it come with the ad-controller work, so for now the operations do
// nothing. They are virtual so that a stand-in (a test's, a platform's) can take the calls.
class AdController : public engine::Component {
public:
    enum class AdType { STATIC = 0, INTERSTITIAL = 1, REWARDED = 2, REWARDED_INTERSTITIAL = 3, OPEN_AD = 4 };
    enum class BannerAdTypes { BANNER = 0, ADAPTIVE = 1, NATIVE = 2 };  // NATIVE: the big banner

    // The registered controller; empty while none lives.
    static inline engine::Ref<AdController> instance;

    bool Active_KeepAcrossScenes = true;                  // keep the controller's object across scene loads
    engine::Ref<CorvelindAnalysisManager> analyticsHandler;  // where the game's button events go

    // A full-screen ad of that type, when one may be shown.
    virtual void ShowAd(AdType type);
    // The standard banner, behind the remote switch "Banner_Ad_Active".
    virtual void ShowBannerAd();
    // Hides that banner kind.
    virtual void HideBannerAd(BannerAdTypes type);
    // The big banner, behind the remote switch "BigBanner_Ad_Active".
    virtual void showNativeBannerAd();
    // Asks the internet probe for a fresh answer.
    virtual void CheckMyInternet();
    // The app-open ad of the process's first loading screen.
    virtual void ShowAppOpenAdAtFirstTimeIfAvailable();

    // Registers the first controller; a later one destroys its own object.
    void Awake() override;

    static void Reflect(engine::TypeBuilder<AdController>& t) {
        t.Field("Active_KeepAcrossScenes", &AdController::Active_KeepAcrossScenes)
            .Field("analyticsHandler", &AdController::analyticsHandler)
            .Op("ShowAd", &AdController::ShowAd)
            .Op("ShowBannerAd", static_cast<void (AdController::*)()>(&AdController::ShowBannerAd))
            .Op("HideBannerAd", &AdController::HideBannerAd)
            .Op("showNativeBannerAd", &AdController::showNativeBannerAd)
            .Op("CheckMyInternet", &AdController::CheckMyInternet)
            .Op("ShowAppOpenAdAtFirstTimeIfAvailable", &AdController::ShowAppOpenAdAtFirstTimeIfAvailable);
    }
};

}  // namespace kit
