#include "app/autoplay/AutoplayDriver.h"

// What the ads kit puts over the game: the pre-ad counter, the ads-loading overlay and the
// full-screen ads themselves. While one is up the game below takes no touches, so the driver
// holds its current step (its time bound paused) and looks at the ad as a person would: an ad
// that closes by itself is waited out, one still up after a while is closed with its close
// control once that shows (a rewarded ad's only when its reward is earned). The menu is given
// the few seconds a person spends on it while the first ad loads, and the level's pause menu is
// opened and closed once.

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/services/Services.h"
#include "engine/services/ads/SimulatedAdsSdk.h"
#include "engine/services/consent/SimulatedConsentSdk.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiQuery.h"
#include "engine/window/OutsideWorld.h"
#include "game/MainMenuUIHandler.h"
#include "game/UIHandler.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/CrossPromoManager.h"
#include "kit/CrossPromotionDialog.h"
#include "kit/SplashLogoScenee.h"
#include "app/autoplay/AutoplayHelpers.h"

namespace app {

using namespace autoplay;

namespace {

constexpr double kLookAtAdSeconds = 5;       // an ad still up after this long is closed
constexpr double kAfterCloseShowsSeconds = 1;  // the close control is pressed this long after it shows
constexpr double kMenuWaitForAdSeconds = 6;  // longest look at the menu while the first ad loads
constexpr double kLookAtPromotionSeconds = 2;  // a cross-promotion is closed after this look
constexpr double kPromotionStuckSeconds = 20;  // one still up after this long is a fault

engine::ads::SimulatedAdsSdk* SimulatedAds() {
    return dynamic_cast<engine::ads::SimulatedAdsSdk*>(&engine::Services::Current().Ads());
}

engine::consent::SimulatedConsentSdk* SimulatedConsent() {
    return dynamic_cast<engine::consent::SimulatedConsentSdk*>(&engine::Services::Current().Consent());
}

}  // namespace

void AutoplayDriver::WatchStartUp() {
    if (auto* consent = SimulatedConsent()) {
        const std::size_t shown = consent->Calls().Count("ConsentForm.Show");
        const bool required = consent->GetConsentStatus() == engine::consent::ConsentState::Required;
        if (shown > consentFormsSeen && required) {
            consentFormUp = true;
            Say("consent form on screen, answer it");
        }
        consentFormsSeen = shown;
        if (consentFormUp && !required) {
            consentFormUp = false;
            Say("consent form answered");
        }
    }
    if (auto* splash = engine::FindObjectOfType<kit::SplashLogoScenee>()) {
        const int step = splash->Step();
        if (step != splashStepSeen && step == 1) Say("logo: the consent panel");
        if (step != splashStepSeen && step == 2) Say("logo: the ads-initialising panel");
        splashStepSeen = step;
    }
}

bool AutoplayDriver::HoldForAds() {
    const double dt = now - lastAdCheck;
    lastAdCheck = now;
    kit::AdController* ads = kit::AdController::instance.Get();
    std::string up;
    if (auto* sdk = SimulatedAds()) {
        if (auto shown = sdk->AdOnScreen()) {
            up = "a full-screen ad";
            // A person who asked for a reward watches until it is earned: the close control of a
            // rewarded ad shows only then (or the ad ends by itself first).
            const double closable = engine::OutsideWorld::MinimumSeconds(*sdk, static_cast<int>(shown->format));
            if (adSeenSince < 0) {
                adSeenSince = now;
                Say("ad on screen (" + std::string(engine::ads::AdFormatKey(shown->format)) + "), " +
                    (closable > 0 ? "wait for its reward" : "wait it out"));
            } else if (now - adSeenSince > kLookAtAdSeconds &&
                       shown->secondsOnScreen > closable + (closable > 0 ? kAfterCloseShowsSeconds : 0)) {
                Say("close the ad");
                sdk->CloseAdOnScreen();
            }
        } else {
            adSeenSince = -1;
        }
    }
    if (up.empty() && HoldForCrossPromotion()) up = "the cross-promotion dialog";
    if (up.empty() && ads && Active(ads->AdsCounterPanel)) up = "the pre-ad counter";
    if (up.empty() && ads && Active(ads->RewardAdsCounter)) up = "the reward counter";
    const bool offerUp = up.empty() && ads && Active(ads->RewardConfirmationPanel);
    if (offerUp) up = "the reward offer";
    else rewardOfferTap = {};
    if (up.empty() && runtime.Find("AdsLoadingUI")) up = "the ads-loading overlay";
    if (up.empty()) {
        if (!adHoldReason.empty()) Say(adHoldReason + " is gone, go on");
        adHoldReason.clear();
        return false;
    }
    if (up != adHoldReason && up != "a full-screen ad") Say("wait for " + up);
    adHoldReason = up;
    if (offerUp) AnswerRewardOffer(*ads->RewardConfirmationPanel);
    if (!queue.empty() && queue.front().started >= 0) queue.front().started += dt;
    return true;
}

// A cross-promotion dialog stands in for an ad: a person looks at it for a moment and closes
// it with its close button, once the button can be used (a rewarded one is locked for a while).
bool AutoplayDriver::HoldForCrossPromotion() {
    kit::CrossPromoManager* manager = kit::CrossPromoManager::instance.Get();
    engine::GameObject* open = manager ? manager->CPObbject1() : nullptr;
    auto* dialog = open ? open->GetComponent<kit::CrossPromotionDialog>() : nullptr;
    if (!dialog) {
        promoSeenSince = -1;
        return false;
    }
    if (promoSeenSince < 0) {
        promoSeenSince = now;
        promoCloseTap = {};
        Say("cross-promotion on screen, look at it and close it");
    }
    if (now - promoSeenSince > kPromotionStuckSeconds) {
        Fail("the cross-promotion dialog could not be closed within " + Seconds(kPromotionStuckSeconds));
        return true;
    }
    engine::Button* close = dialog->btn_Cross.Get();
    if (close && now - promoSeenSince > kLookAtPromotionSeconds && engine::UiQuery::IsClickable(*close) &&
        TapObject(promoCloseTap, &close->GetGameObject()) == Status::Done)
        promoCloseTap = {};
    return true;
}

// The reward offer waits for a person: take it, as one who asked for a reward would. Its
// counter and ad that follow are waited out like any other.
void AutoplayDriver::AnswerRewardOffer(engine::GameObject& panel) {
    engine::GameObject* watch = nullptr;
    for (engine::Button* b : panel.GetComponentsInChildren<engine::Button>(false))
        if (!watch && BindsOp(b->onClick, "ShowRewardedAdWithOrWithoutConfirmatation")) watch = &b->GetGameObject();
    const int before = rewardOfferTap.phase;
    if (TapObject(rewardOfferTap, watch) == Status::Done) rewardOfferTap = {};
    else if (before == 0 && rewardOfferTap.phase == 1) Say("accept the reward offer");
}

bool AutoplayDriver::PlanAds() {
    kit::AdController* ads = kit::AdController::instance.Get();
    if (!ads) return false;
    // The first interstitial may still be on its way: a person spends a moment on the menu. The
    // look has a fixed length unless the ad is there sooner, so that a run without internet keeps
    // the same course whatever the internet check's timing.
    if (!menuLooked && engine::FindObjectOfType<game::MainMenuUIHandler>() && !OverlayUp() && !ads->interstitialAd) {
        menuLooked = true;
        // The same look when the ads started without internet, where no ad is on its way.
        const bool offline = kit::AdController::isInitialized && !kit::AdController::_isInitialized &&
                             !kit::AdConstants::GetInternetStatus();
        WaitFor(offline ? "look at the menu for a moment (no internet: no ad is on its way)"
                        : "look at the menu while the first ad loads",
                [this] {
                    kit::AdController* c = kit::AdController::instance.Get();
                    return !c || c->interstitialAd || now - sceneSince > kMenuWaitForAdSeconds;
                },
                kMenuWaitForAdSeconds + 1);
        queue.back().quiet = false;
        return true;
    }
    // Once in the level, open the pause menu and close it again.
    game::UIHandler* hud = view.hud.Get();
    if (!pausedOnce && hud && view.player && !OverlayUp() && hud->pausePanel && !lastObjective.empty()) {
        engine::Button* pause = nullptr;
        for (engine::Button* b : hud->GetGameObject().GetComponentsInChildren<engine::Button>(false))
            if (!pause && BindsOp(b->onClick, "OpenPause")) pause = b;
        engine::Button* resume = nullptr;
        for (engine::Button* b : hud->pausePanel->GetComponentsInChildren<engine::Button>(true))
            if (!resume && BindsOp(b->onClick, "ClosePause")) resume = b;
        if (!pause || !resume || !Active(pause) || Active(hud->pausePanel)) return false;
        pausedOnce = true;
        planKey = "pause";
        engine::Ref<engine::Button> pauseRef(pause), resumeRef(resume);
        Press("press Pause", [pauseRef] { return pauseRef ? &pauseRef->GetGameObject() : nullptr; });
        WaitFor("wait for the pause menu", [hud = view.hud] { return hud && Active(hud->pausePanel); }, 3);
        Press("press Resume", [resumeRef] { return resumeRef ? &resumeRef->GetGameObject() : nullptr; });
        WaitFor("wait for the game", [hud = view.hud] { return hud && !Active(hud->pausePanel); }, 3);
        return true;
    }
    return false;
}

}  // namespace app
