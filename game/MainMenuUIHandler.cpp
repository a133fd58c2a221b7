/*
 * Connects the main menu's controls to the stored settings, the sound manager, the ads and the
 * loading overlay. The settings store is the shared state: the sliders are filled from it at start
 * and write back to it through listeners, while the coin texts read it every frame. Ads and
 * analytics are optional and skipped without an ad controller.
 */
#include "game/MainMenuUIHandler.h"

#include <string>

#include "engine/remote/RemoteConfig.h"
#include "engine/services/platform/SystemLinkOpener.h"
#include "engine/storage/Settings.h"
#include "game/LoadingScript.h"
#include "game/SharedPref.h"
#include "game/SoundManager.h"
#include "kit/AdController.h"

namespace game {

using kit::AdController;

namespace {

// Only store and web links pass; nothing is launched from here.
engine::LinkOpener& Links() {
    // Built on the first call and then shared by later ones.
    static engine::SystemLinkOpener opener;
    return opener;
}

}  // namespace

void MainMenuUIHandler::Start() {
    if (AdController* ads = AdController::instance.Get()) {
        ads->CheckMyInternet();
        ads->HideBannerAd(AdController::BannerAdTypes::NATIVE);
        ads->ShowBannerAd();
    }
    // Only a missing key gets the starting 100 coins; a player who has spent down to 0 stays at 0.
    if (!engine::Settings::HasKey(SharedPref::Coins)) engine::Settings::SetInt(SharedPref::Coins, 100);
    // The stored levels are put in silently and before the listeners are added, so opening the
    // menu does not write them back. A level never stored starts at 1.
    if (musicSlider) musicSlider->SetValueWithoutNotify(engine::Settings::GetFloat(SharedPref::MusicLevel, 1.0f));
    if (soundSlider) soundSlider->SetValueWithoutNotify(engine::Settings::GetFloat(SharedPref::SoundLevel, 1.0f));
    if (musicSlider) musicListener = musicSlider->onValueChanged.AddListener([this](float) { SetMusic(); });
    if (soundSlider) soundListener = soundSlider->onValueChanged.AddListener([this](float) { SetSound(); });
}

void MainMenuUIHandler::Update() {
    // Polling the store means that a balance changed anywhere shows up by the next update, with no
    // notification needed.
    for (auto& text : coinTxt)
        if (text) text->text = std::to_string(engine::Settings::GetInt(SharedPref::Coins, 0));
}

void MainMenuUIHandler::OnDestroy() {
    // The listeners reach this component; a slider that outlives it must not call them.
    if (musicSlider && musicListener) musicSlider->onValueChanged.RemoveListener(musicListener);
    if (soundSlider && soundListener) soundSlider->onValueChanged.RemoveListener(soundListener);
    // Zero marks both listeners as gone, in line with the checks above.
    musicListener = soundListener = 0;
}

void MainMenuUIHandler::StartGame() {
    if (AdController* ads = AdController::instance.Get()) {
        // The remote switch governs the interstitial alone; the click event is sent either way.
        if (engine::RemoteConfig::DefaultInstance().GetBool("Play_Button_Ad"))
            ads->ShowAd(AdController::AdType::INTERSTITIAL);
        if (ads->analyticsHandler) ads->analyticsHandler->CustomEvent("Play_Button_Clicked");
    }
    ClickSound();
    // The routine is started on this menu component although it works on the overlay, as
    // AsynchronousLoad expects of its callers.
    StartCoroutine(LoadingScript::Instance()->AsynchronousLoad("Crime Scene"));
}

void MainMenuUIHandler::OpenSetting() {
    ClickSound();
    if (settingPopup) settingPopup->SetActive(true);
}

void MainMenuUIHandler::CloseSetting() {
    ClickSound();
    if (settingPopup) settingPopup->SetActive(false);
}

void MainMenuUIHandler::OpenUrl(const std::string& url) {
    ClickSound();
    Links().OpenUrl(url);
}

void MainMenuUIHandler::RewardPlayer() {
    ClickSound();
    // A missing balance counts as 0, so 40 coins become 140 and an absent key becomes 100.
    engine::Settings::SetInt(SharedPref::Coins, engine::Settings::GetInt(SharedPref::Coins, 0) + 100);
}

void MainMenuUIHandler::SetMusic() {
    if (!musicSlider) return;
    // The level is read from the slider, not taken from the listener's argument, so the method
    // also works when called by its registered name.
    const float level = musicSlider->Value();
    engine::Settings::SetFloat(SharedPref::MusicLevel, level);
    SoundManager::Instance()->SetMusicLevel(level);
}

// Follows the same path as SetMusic with its own key: store first, then pass the level to the
// sound manager.
void MainMenuUIHandler::SetSound() {
    if (!soundSlider) return;
    const float level = soundSlider->Value();
    engine::Settings::SetFloat(SharedPref::SoundLevel, level);
    SoundManager::Instance()->SetSoundLevel(level);
}

void MainMenuUIHandler::ClickSound() { SoundManager::Instance()->PlaySound(SoundName::ButtonClick); }

}  // namespace game
