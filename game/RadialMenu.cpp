/*
 * Runs a tool wheel: a touch or mouse press picks the nearest button, and letting go invokes that
 * button's click event. Input and display meet in selectedIndex, which the readers set and
 * Highlight turns into a lit selector and the current item's picture. The tool methods all go
 * through SetTools, which switches the tools in the player's hands and closes the wheel. The water
 * bucket is temporary: after about four seconds the mop or the sponge comes back.
 */
#include "game/RadialMenu.h"

#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/Dustbin.h"
#include "game/Mop.h"
#include "game/PlayerController.h"
#include "game/Sponge.h"
#include "game/WaterBucket.h"

namespace game {

namespace {

void SetObjectActive(engine::Component* c, bool on) {
    if (c) c->GetGameObject().SetActive(on);
}

// A plain transform serves as fallback, with its depth dropped. SelectFrom compares this with a
// point in the menu's own space, so the buttons are expected to be direct children of the menu.
glm::vec2 LocalPlanePosition(engine::Button& button) {
    if (auto* rect = button.GetGameObject().GetComponent<engine::RectTransform>()) return rect->LocalPosition();
    return glm::vec2(button.GetTransform().LocalPosition());
}

}  // namespace

void RadialMenu::Update() {
    if (engine::Input::IsMobilePlatform()) ReadTouch();
    else ReadMouse();
    // Runs after the input, so a new selection is lit in the same frame.
    Highlight();
}

void RadialMenu::Highlight() {
    for (auto& s : selector)
        if (s) s->SetActive(false);
    // A negative index means nothing is selected: all selectors stay dark and the item pictures
    // keep their last sprite.
    if (selectedIndex < 0) return;
    const auto index = static_cast<size_t>(selectedIndex);
    if (index < selector.size() && selector[index]) selector[index]->SetActive(true);
    if (index < itemSprites.size()) {
        if (currentItem) currentItem->sprite = itemSprites[index];
        if (currentItem1) currentItem1->sprite = itemSprites[index];
    }
}

void RadialMenu::ReadTouch() {
    if (engine::Input::TouchCount() == 0) return;
    engine::Touch touch = engine::Input::GetTouch(0);
    touchPosition = touch.position;
    // Applies to every phase, so lifting the finger outside the area activates nothing.
    if (!InsideTouchableArea(touchPosition)) return;
    switch (touch.phase) {
        case engine::TouchPhase::Ended:
            isTouching = false;
            ActivateButton(selectedIndex);
            break;
        case engine::TouchPhase::Moved:
            SelectFrom(touchPosition);
            break;
        case engine::TouchPhase::Began:
            isTouching = true;
            SelectFrom(touchPosition);
            break;
        case engine::TouchPhase::Stationary:
        case engine::TouchPhase::Canceled:
            break;
    }
}

void RadialMenu::ReadMouse() {
    if (engine::Input::GetMouseButton(0)) {
        touchPosition = engine::Input::MousePosition();
        if (InsideTouchableArea(touchPosition)) {
            isTouching = true;
            SelectFrom(touchPosition);
        }
    } else if (engine::Input::GetMouseButtonUp(0) && isTouching) {
        // The release is not tested against the area: a press that was inside at some point
        // activates the last selection even when let go outside. One that never entered does
        // nothing.
        isTouching = false;
        ActivateButton(selectedIndex);
    }
}

bool RadialMenu::InsideTouchableArea(glm::vec2 screenPoint) {
    // Without a set area the whole screen counts as touchable.
    if (!touchableArea) return true;
    glm::vec2 local;
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*touchableArea, screenPoint, nullptr, local))
        return false;
    return touchableArea->GetRect().Contains(local);
}

void RadialMenu::SelectFrom(glm::vec2 screenPoint) {
    auto* own = GetGameObject().GetComponent<engine::RectTransform>();
    if (!own) return;
    glm::vec2 local;
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*own, screenPoint, nullptr, local)) return;
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < radialButtons.size(); ++i) {
        if (!radialButtons[i]) continue;
        float d = glm::distance(local, LocalPlanePosition(*radialButtons[i]));
        // The strict comparison keeps the earlier button on a tie: distances 120, 80 and 80 select
        // index 1. With no usable button the old selection stays.
        if (d < best) {
            selectedIndex = static_cast<int>(i);
            best = d;
        }
    }
}

void RadialMenu::ActivateButton(int index) {
    if (index < 0 || static_cast<size_t>(index) >= radialButtons.size()) return;
    // Goes through the button's own click event, so choosing on the wheel has the same effect as
    // clicking the button.
    if (auto& button = radialButtons[static_cast<size_t>(index)]) button->onClick.Invoke();
}

void RadialMenu::SetTools(bool dustbinOn, bool mopOn, bool spongeOn, bool bucketOn, bool water, bool refill) {
    // The type needs its namespace because the member function Dustbin hides the plain name here.
    if (game::Dustbin* dustbin = PlayerController::MyDustbin()) {
        dustbin->GetGameObject().SetActive(dustbinOn);
        dustbin->isPickedUp = dustbinOn;
    }
    SetObjectActive(PlayerController::MyMop(), mopOn);
    SetObjectActive(PlayerController::MySponge(), spongeOn);
    SetObjectActive(PlayerController::MyWaterBucket(), bucketOn);
    if (refill) {
        // Drops delayed calls still pending, so choosing the bucket again restarts the wait
        // instead of adding a second one.
        CancelInvoke();
        const bool bringMop = isMop;
        // The refill comes 0.1 s before the tool, so the mop or sponge returns with a full water
        // bar. isMop is read now, not when the time is up.
        Invoke("SetFill", 3.9f);
        Invoke(bringMop ? "Broom" : "Sponge", 4.0f);
    }
    for (auto& b : waterBtns)
        if (b) b->SetActive(water);
    GetGameObject().SetActive(false);
}

// The flags stand for dustbin, mop, sponge, bucket, water buttons and refill, in that order. At
// most one tool is on in each call, so choosing one puts the others away.
void RadialMenu::SimpleHand() { SetTools(false, false, false, false, false, false); }
void RadialMenu::Dustbin() { SetTools(true, false, false, false, false, false); }
void RadialMenu::Broom() { SetTools(false, true, false, false, true, false); }
void RadialMenu::Sponge() { SetTools(false, false, true, false, true, false); }
void RadialMenu::WaterBucket() { SetTools(false, false, false, true, false, true); }

// Delayed from SetTools by name; a missing spray button or filler image leaves nothing to fill.
void RadialMenu::SetFill() {
    if (waterSprayBtn && waterSprayBtn->fillerImage) waterSprayBtn->fillerImage->SetFillAmount(1.0f);
}

}  // namespace game
