#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace game {

// The gameplay HUD: the shared buttons and the centre dot for the gameplay components,
// objectives, the level-complete panel and the coin texts; and its menu side: pause, Home,
// Restart, the pause menu's sliders and the free-play ad timer.
class UIHandler : public engine::Component {
public:
    // The live HUD, or empty. Set at creation; emptied when disabled or destroyed.
    static inline engine::Ref<UIHandler> Instance;

    engine::Ref<engine::Button> interactHandBtn;
    engine::Ref<engine::Button> dropButton;
    engine::Ref<engine::Button> placeButton;
    engine::Ref<engine::Image> centerDot;
    engine::Ref<engine::CanvasGroup> controlsGroup;
    engine::Ref<engine::Button> trashBtn;
    std::vector<engine::Ref<engine::Text>> cashTxt;  // each shows the coin balance
    engine::Ref<engine::GameObject> objectivePanel;
    engine::Ref<engine::Text> objectiveTxt;
    engine::Ref<engine::GameObject> levelCompletePanel;
    engine::Ref<engine::GameObject> pausePanel;
    bool AdtimerIsRunning = false;
    float timeToShowAd = 90;  // game seconds left on the free-play ad timer
    float tempTtime = 90;     // game seconds, the timer's period (90, or 60 by remote switch)

    // Accessors over the live HUD; null when there is none or the field is not set.
    static engine::Button* InteractHandBtn();
    static engine::GameObject* InteractHandObj();
    static engine::Button* DropButton();
    static engine::Button* PlaceButton();
    static engine::Image* CenterDot();
    static engine::Button* TrashBtn();
    static engine::CanvasGroup* ControlsGroup();

    // Hides the hand button's object, then removes every listener from its click event.
    static void DisableInteractBtn();
    // Replaces the objective text and shows the objective panel.
    void ShowObjective(const std::string& objective);
    void LevelComplete();

    // Stops the free-play timer and shows the pause menu; the scene keeps running behind it.
    void OpenPause();
    // Hides the pause menu and restarts the timer with a full period.
    void ClosePause();
    // Leaves for "MainMenu" through the loading overlay.
    void GoToHome();
    // Reloads "Crime Scene" through the loading overlay.
    void Restart();
    // Stores the slider's value as the music level and applies it at once.
    void SetMusic(engine::Slider* slider);
    // Stores the slider's value as the effects level.
    void SetSound(engine::Slider* slider);
    // The click sound.
    void PLaySound();
    // Adds 100 to the coin balance, without a sound.
    void RewardPlayer();

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<UIHandler>& t) {
        t.Field("interactHandBtn", &UIHandler::interactHandBtn)
            .Field("dropButton", &UIHandler::dropButton)
            .Field("placeButton", &UIHandler::placeButton)
            .Field("centerDot", &UIHandler::centerDot)
            .Field("controlsGroup", &UIHandler::controlsGroup)
            .Field("trashBtn", &UIHandler::trashBtn)
            .Field("cashTxt", &UIHandler::cashTxt)
            .Field("objectivePanel", &UIHandler::objectivePanel)
            .Field("objectiveTxt", &UIHandler::objectiveTxt)
            .Field("levelCompletePanel", &UIHandler::levelCompletePanel)
            .Field("pausePanel", &UIHandler::pausePanel)
            .Field("AdtimerIsRunning", &UIHandler::AdtimerIsRunning)
            .Field("timeToShowAd", &UIHandler::timeToShowAd)
            .Field("tempTtime", &UIHandler::tempTtime)
            .Op("ShowObjective", &UIHandler::ShowObjective)
            .Op("LevelComplete", &UIHandler::LevelComplete)
            .Op("OpenPause", &UIHandler::OpenPause)
            .Op("ClosePause", &UIHandler::ClosePause)
            .Op("GoToHome", &UIHandler::GoToHome)
            .Op("Restart", &UIHandler::Restart)
            .Op("SetMusic", &UIHandler::SetMusic)
            .Op("SetSound", &UIHandler::SetSound)
            .Op("PLaySound", &UIHandler::PLaySound)
            .Op("RewardPlayer", &UIHandler::RewardPlayer);
    }

private:
    void RefreshCash();
    void RunAdTimer();
    // Home and Restart: the optional interstitial behind `adSwitch`, the event, the click, the load.
    void Leave(const char* adSwitch, const char* event, const char* scene);
};

}  // namespace game
