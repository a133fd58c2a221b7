#include "game/UIHandler.h"

#include <string>

#include "engine/storage/Settings.h"
#include "game/SharedPref.h"

namespace game {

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

void UIHandler::Update() { RefreshCash(); }

void UIHandler::RefreshCash() {
    for (auto& text : cashTxt)
        if (text) text->text = std::to_string(engine::Settings::GetInt(SharedPref::Coins, 0));
}

}  // namespace game
