/*
 * Runs the in-game HUD: static access to shared controls, the objective and end panels, pausing,
 * the volume sliders, the coin display and a repeating ad timer. Update drives the coins and the
 * timer, while the pause methods stop and restart that timer. Ads and analytics are optional
 * throughout: each use first tests for a live ad controller, and the game's own steps go on
 * without one. Coins and volumes live in the settings, so they are not kept here.
 */
#include "game/UIHandler.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/remote/RemoteConfig.h"
#include "engine/storage/Settings.h"
#include "game/LoadingScript.h"
#include "game/SharedPref.h"
#include "game/SoundManager.h"
#include "kit/AdController.h"

namespace game {

using kit::AdController;

namespace {

bool RemoteSwitch(const char* key) { return engine::RemoteConfig::DefaultInstance().GetBool(key); }

void SendEvent(AdController& ads, const char* event) {
    if (ads.analyticsHandler) ads.analyticsHandler->CustomEvent(event);
}

}  // namespace

// Null when no handler is live or the control is not set, as with the other static getters below,
// so callers must test the result.
engine::Button* UIHandler::InteractHandBtn() { return Instance ? Instance->interactHandBtn.Get() : nullptr; }

engine::GameObject* UIHandler::InteractHandObj() {
    engine::Button* button = InteractHandBtn();
    return button ? &button->GetGameObject() : nullptr;
}

engine::Button* UIHandler::DropButton() { return Instance ? Instance->dropButton.Get() : nullptr; }
engine::Button* UIHandler::PlaceButton() { return Instance ? Instance->placeButton.Get() : nullptr; }
engine::Image* UIHandler::CenterDot() { return Instance ? Instance->centerDot.Get() : nullptr; }
engine::Button* UIHandler::TrashBtn() { return Instance ? Instance->trashBtn.Get() : nullptr; }
engine::CanvasGroup* UIHandler::ControlsGroup() { return Instance ? Instance->controlsGroup.Get() : nullptr; }

// Hides the button and also drops its listeners, so that showing it again for another object does
// not run the previous object's action.
void UIHandler::DisableInteractBtn() {
    if (engine::GameObject* hand = InteractHandObj()) hand->SetActive(false);
    if (engine::Button* button = InteractHandBtn()) button->onClick.RemoveAllListeners();
}

void UIHandler::ShowObjective(const std::string& objective) {
    if (objectiveTxt) objectiveTxt->text = objective;
    if (objectivePanel) objectivePanel->SetActive(true);
}

void UIHandler::LevelComplete() {
    if (levelCompletePanel) levelCompletePanel->SetActive(true);
}

void UIHandler::Awake() { Instance = engine::Ref<UIHandler>(this); }
void UIHandler::OnDisable() { Instance.Reset(); }
void UIHandler::OnDestroy() { Instance.Reset(); }

void UIHandler::Start() {
    // Set outside the controller test, so the timer also runs when there is no ad controller yet
    // and can use one that appears later.
    AdtimerIsRunning = true;
    if (AdController* ads = AdController::instance.Get()) {
        ads->CheckMyInternet();
        ads->HideBannerAd(AdController::BannerAdTypes::NATIVE);
        ads->ShowBannerAd();
        // Both values change: timeToShowAd for the wait already running, tempTtime for every
        // restart after it.
        if (RemoteSwitch("ChangeFreeplayAdTimeTo_60Sec")) timeToShowAd = tempTtime = 60;
    }
}

void UIHandler::Update() {
    RefreshCash();
    RunAdTimer();
}

void UIHandler::RefreshCash() {
    // The stored coins are read on each refresh, so a change such as RewardPlayer's shows without
    // a call to this class.
    for (auto& text : cashTxt)
        if (text) text->text = std::to_string(engine::Settings::GetInt(SharedPref::Coins, 0));
}

void UIHandler::RunAdTimer() {
    if (!AdtimerIsRunning) return;
    // The call that brings the time to zero or below still returns; the next one asks for the ad.
    if (timeToShowAd > 0) {
        timeToShowAd -= engine::Runtime::Current().deltaTime;
        return;
    }
    if (AdController* ads = AdController::instance.Get())
        if (RemoteSwitch("AdAfterTimer_Freeplay_AdActive")) ads->ShowAd(AdController::AdType::INTERSTITIAL);
    // Restarted even when the switch is off or no controller exists, so the switch is looked up
    // once per period and not on every frame.
    timeToShowAd = tempTtime;
}

void UIHandler::OpenPause() {
    // Stops the countdown while the pause panel is open.
    AdtimerIsRunning = false;
    if (AdController* ads = AdController::instance.Get()) {
        // Swaps the banner for the native ad; ClosePause swaps them back.
        ads->HideBannerAd(AdController::BannerAdTypes::BANNER);
        ads->showNativeBannerAd();
        if (RemoteSwitch("Pause_Button_Ad")) ads->ShowAd(AdController::AdType::INTERSTITIAL);
        SendEvent(*ads, "Pause_Button_Clicked");
    }
    PLaySound();
    if (pausePanel) pausePanel->SetActive(true);
}

void UIHandler::ClosePause() {
    engine::Runtime::Current().timeScale = 1;
    AdtimerIsRunning = true;
    // The time left before the pause is dropped: with 10 seconds to go, resuming still starts a
    // full wait of tempTtime.
    timeToShowAd = tempTtime;
    if (AdController* ads = AdController::instance.Get()) {
        ads->HideBannerAd(AdController::BannerAdTypes::NATIVE);
        ads->ShowBannerAd();
        SendEvent(*ads, "Resume_Button_Clicked");
    }
    PLaySound();
    if (pausePanel) pausePanel->SetActive(false);
}

void UIHandler::GoToHome() { Leave("Home_Button_Ad", "Home_Button_Clicked", "MainMenu"); }
void UIHandler::Restart() { Leave("Restart_Button_Ad", "Restart_Button_Clicked", "Crime Scene"); }

// The common way out of the level; home and restart differ only in the remote switch, the event
// name and the scene. The ad and the event come before the load is started, and the load goes
// ahead without an ad controller.
void UIHandler::Leave(const char* adSwitch, const char* event, const char* scene) {
    if (AdController* ads = AdController::instance.Get()) {
        if (RemoteSwitch(adSwitch)) ads->ShowAd(AdController::AdType::INTERSTITIAL);
        SendEvent(*ads, event);
    }
    PLaySound();
    StartCoroutine(LoadingScript::Instance()->AsynchronousLoad(scene));
}

void UIHandler::SetMusic(engine::Slider* slider) {
    // A binding without a slider is logged and leaves the stored level as it was.
    if (!slider) {
        engine::Log::Warning("UIHandler '" + GetGameObject().Name() + "': SetMusic is bound without a slider");
        return;
    }
    SoundManager::Instance()->SetMusicLevel(slider->Value());
}

void UIHandler::SetSound(engine::Slider* slider) {
    if (!slider) {
        engine::Log::Warning("UIHandler '" + GetGameObject().Name() + "': SetSound is bound without a slider");
        return;
    }
    SoundManager::Instance()->SetSoundLevel(slider->Value());
}

// Names no target object, so the click plays on a temporary child of the sound manager and does
// not depend on the panel or button that was pressed.
void UIHandler::PLaySound() { SoundManager::Instance()->PlaySound(SoundName::ButtonClick); }

void UIHandler::RewardPlayer() {
    // A missing balance counts as 0, so the first reward stores 100; a balance of 250 becomes 350.
    engine::Settings::SetInt(SharedPref::Coins, engine::Settings::GetInt(SharedPref::Coins, 0) + 100);
}

}  // namespace game
