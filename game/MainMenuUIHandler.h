#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/Singleton.h"

namespace game {

// Runs "MainMenu": the coin texts, the music and sound sliders over the stored levels, the
// settings popup, links, and Play, which loads "Crime Scene" through the loading overlay.
class MainMenuUIHandler : public Singleton<MainMenuUIHandler> {
public:
    std::vector<engine::Ref<engine::Text>> coinTxt;  // each shows the coin balance
    engine::Ref<engine::GameObject> settingPopup;
    engine::Ref<engine::Slider> musicSlider;  // stored under "MusicLevel"
    engine::Ref<engine::Slider> soundSlider;  // stored under "SoundLevel"

    // Play: the optional interstitial, the analytics event, the click, then the load.
    void StartGame();
    void OpenSetting();
    void CloseSetting();
    // Opens the address the button's binding gives.
    void OpenUrl(const std::string& url);
    // Adds 100 to the coin balance.
    void RewardPlayer();
    // Stores the music slider's value and applies it to the music at once.
    void SetMusic();
    // Stores the sound slider's value for the next effects.
    void SetSound();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<MainMenuUIHandler>& t) {
        t.Field("coinTxt", &MainMenuUIHandler::coinTxt)
            .Field("settingPopup", &MainMenuUIHandler::settingPopup)
            .Field("musicSlider", &MainMenuUIHandler::musicSlider)
            .Field("soundSlider", &MainMenuUIHandler::soundSlider)
            .Op("StartGame", &MainMenuUIHandler::StartGame)
            .Op("OpenSetting", &MainMenuUIHandler::OpenSetting)
            .Op("CloseSetting", &MainMenuUIHandler::CloseSetting)
            .Op("OpenUrl", &MainMenuUIHandler::OpenUrl)
            .Op("RewardPlayer", &MainMenuUIHandler::RewardPlayer)
            .Op("SetMusic", &MainMenuUIHandler::SetMusic)
            .Op("SetSound", &MainMenuUIHandler::SetSound);
    }

private:
    void ClickSound();
    int musicListener = 0;  // ids of the slider listeners added at start, 0 when none
    int soundListener = 0;
};

}  // namespace game
