/*
 * Keeps four slots, the held object, the spot looked at, the carried body and the zone looked at,
 * and makes the HUD's two buttons follow them. Filling a hand slot arms Drop; filling a target
 * slot arms Place if the types match. A click then acts on whatever the slots hold at that moment
 * and puts the buttons away. Objects and bodies share the same two buttons, so arming one replaces
 * the listener of the other. Carrying a body also opens the unplaced drop zones, and dropping or
 * placing it closes them.
 */
#include "game/PlayerController.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/world/Collider.h"
#include "game/TaskSystemHandler.h"
#include "game/UIHandler.h"

namespace game {

namespace {

// A null button is skipped, so callers can pass on what UIHandler returns without a test.
void Show(engine::Button* button, bool on) {
    if (button) button->GetGameObject().SetActive(on);
}

void RemoveListeners(engine::Button* button) {
    if (button) button->onClick.RemoveAllListeners();
}

// Shows the button and makes `listener` its only code listener.
template <class F>
void Rewire(engine::Button* button, F listener) {
    // The old listeners go before the new one is added; in the other order the new one would be
    // removed too. Rewiring twice therefore still gives one action per click.
    if (!button) return;
    button->GetGameObject().SetActive(true);
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(listener));
}

// Switches the collider alone; the zone's object keeps its active state, and a zone without a
// collider is left as it is.
void SetZoneCollider(DeadBodyDrop& zone, bool on) {
    if (auto* collider = zone.GetGameObject().GetComponent<engine::Collider>()) collider->SetEnabled(on);
}

}  // namespace

void PlayerController::Reflect(engine::TypeBuilder<PlayerController>& t) {
    t.Field("pickupObject", &PlayerController::pickupObject)
        .Field("deadbodyPickupObject", &PlayerController::deadbodyPickupObject)
        .Field("currentObjectPicker", &PlayerController::currentObjectPicker)
        .Field("currentObjectDroper", &PlayerController::currentObjectDroper)
        .Field("currentDeadBody", &PlayerController::currentDeadBody)
        .Field("currentBodyDroper", &PlayerController::currentBodyDroper)
        .Field("myDustbin", &PlayerController::myDustbin)
        .Field("myMop", &PlayerController::myMop)
        .Field("mySponge", &PlayerController::mySponge)
        .Field("myWaterBucket", &PlayerController::myWaterBucket)
        .Field("deadBodyFinals", &PlayerController::deadBodyFinals);
}

// This accessor and those below return null for an empty slot, so the result needs a test before
// use.
engine::Transform* PlayerController::PickupObjectTransform() { return Instance()->pickupObject.Get(); }
engine::Transform* PlayerController::DeadbodyPickupObject() { return Instance()->deadbodyPickupObject.Get(); }

SimpleObjectPicker* PlayerController::CurrentObjectPicker() { return Instance()->currentObjectPicker.Get(); }
SimpleObjectDroper* PlayerController::CurrentObjectDroper() { return Instance()->currentObjectDroper.Get(); }
DeadBody* PlayerController::CurrentDeadBody() { return Instance()->currentDeadBody.Get(); }
DeadBodyDrop* PlayerController::CurrentBodyDroper() { return Instance()->currentBodyDroper.Get(); }

Dustbin* PlayerController::MyDustbin() { return Instance()->myDustbin.Get(); }
Mop* PlayerController::MyMop() { return Instance()->myMop.Get(); }
Sponge* PlayerController::MySponge() { return Instance()->mySponge.Get(); }
WaterBucket* PlayerController::MyWaterBucket() { return Instance()->myWaterBucket.Get(); }

// Empty entries are left out along with placed zones: of three zones with the second placed, the
// first and third are returned. The list is a snapshot and does not follow later placements.
std::vector<DeadBodyDrop*> PlayerController::DeadBodyFinals() {
    std::vector<DeadBodyDrop*> open;
    for (auto& zone : Instance()->deadBodyFinals)
        if (zone && !zone->isPlaced) open.push_back(zone.Get());
    return open;
}

// Gives the controller's own list, not a copy; unlike DeadBodyFinals it can contain empty
// references, so each entry needs a test.
const std::vector<engine::Ref<DeadBodyDrop>>& PlayerController::DeadBodyFinalAll() { return Instance()->deadBodyFinals; }

void PlayerController::SetCurrentObjectPicker(SimpleObjectPicker* value) {
    PlayerController* self = Instance();
    self->currentObjectPicker = engine::Ref<SimpleObjectPicker>(value);
    // Clearing the slot leaves the Drop button alone; hiding it is the work of the click handlers.
    if (!self->currentObjectPicker) return;
    // The listener holds a checked reference instead of a bare this, so a click after the
    // controller is gone does nothing.
    engine::Ref<PlayerController> me(self);
    Rewire(UIHandler::DropButton(), [me] {
        if (me) me->OnObjectDropClicked();
    });
}

void PlayerController::SetCurrentObjectDroper(SimpleObjectDroper* value) {
    PlayerController* self = Instance();
    self->currentObjectDroper = engine::Ref<SimpleObjectDroper>(value);
    engine::Button* place = UIHandler::PlaceButton();
    // Looking away takes the offer back: Place is hidden and loses its listener.
    if (!self->currentObjectDroper) {
        Show(place, false);
        RemoveListeners(place);
        return;
    }
    SimpleObjectPicker* held = self->currentObjectPicker.Get();
    if (!held) return;
    // Place is armed only for a matching pair: a held lamp needs a spot of type lamp. With empty
    // hands or another type, the button is not touched.
    if (value->myType != held->myType) return;
    engine::Log::Info("Here");
    engine::Ref<PlayerController> me(self);
    Rewire(place, [me] {
        if (me) me->OnObjectPlaceClicked();
    });
}

void PlayerController::SetCurrentDeadBody(DeadBody* value) {
    PlayerController* self = Instance();
    self->currentDeadBody = engine::Ref<DeadBody>(value);
    if (!self->currentDeadBody) return;
    // Only zones still open are shown, each with its marker object and its collider.
    // SwitchAllZonesOff undoes both once the body leaves the hands.
    for (DeadBodyDrop* zone : DeadBodyFinals()) {
        if (zone->myObject) zone->myObject->SetActive(true);
        zone->GetGameObject().SetActive(true);
        SetZoneCollider(*zone, true);
    }
    engine::Ref<PlayerController> me(self);
    Rewire(UIHandler::DropButton(), [me] {
        if (me) me->OnBodyDropClicked();
    });
}

// The body counterpart of SetCurrentObjectDroper: null withdraws Place, and a zone arms it only
// for a carried body of the same type.
void PlayerController::SetCurrentBodyDroper(DeadBodyDrop* value) {
    PlayerController* self = Instance();
    self->currentBodyDroper = engine::Ref<DeadBodyDrop>(value);
    engine::Button* place = UIHandler::PlaceButton();
    if (!self->currentBodyDroper) {
        Show(place, false);
        RemoveListeners(place);
        return;
    }
    DeadBody* carried = self->currentDeadBody.Get();
    if (!carried) return;
    if (value->myType != carried->myType) return;
    engine::Log::Info("Here");
    engine::Ref<PlayerController> me(self);
    Rewire(place, [me] {
        if (me) me->OnBodyPlaceClicked();
    });
}

void PlayerController::OnObjectDropClicked() {
    engine::Button* drop = UIHandler::DropButton();
    RemoveListeners(drop);
    if (SimpleObjectPicker* held = currentObjectPicker.Get()) held->DropMe();
    Show(drop, false);
    // The spot is read after DropMe, so one that was cleared during the drop is not switched off.
    if (SimpleObjectDroper* spot = currentObjectDroper.Get()) spot->GetGameObject().SetActive(false);
}

void PlayerController::OnObjectPlaceClicked() {
    // A placement is for good, so one that could not be counted would leave the task short for
    // ever; the object stays in hand and the buttons as they are until it can be counted.
    if (SimpleObjectPicker* held = currentObjectPicker.Get())
        if (!TaskSystemHandler::ReadyToCount(TaskType::Pickable,
                                             "SimpleObjectPicker '" + held->GetGameObject().Name() + "'", "placed"))
            return;
    // Reached with a countable object or with empty hands; in the second case only the buttons are
    // reset.
    RemoveListeners(UIHandler::PlaceButton());
    if (SimpleObjectPicker* held = currentObjectPicker.Get()) held->PlaceMe();
    Show(UIHandler::PlaceButton(), false);
    Show(UIHandler::DropButton(), false);
    RemoveListeners(UIHandler::DropButton());
}

void PlayerController::OnBodyDropClicked() {
    engine::Button* drop = UIHandler::DropButton();
    RemoveListeners(drop);
    if (DeadBody* body = currentDeadBody.Get()) body->DropMe();
    Show(drop, false);
    // Without a carried body no zone should accept one, so the markers and colliders go off until
    // the next pickup.
    SwitchAllZonesOff();
}

void PlayerController::OnBodyPlaceClicked() {
    // As for objects: the body stays carried until the placement can be counted.
    if (DeadBody* body = currentDeadBody.Get())
        if (!TaskSystemHandler::ReadyToCount(TaskType::Deadbody, "DeadBody '" + body->GetGameObject().Name() + "'",
                                             "placed"))
            return;
    // The zone slot is emptied by the zone itself on the way; keep the one that was looked at.
    engine::Ref<DeadBodyDrop> zone = currentBodyDroper;
    // Marked before PlaceMe runs, so DeadBodyFinals already leaves this zone out for code that
    // asks during the placement.
    if (zone) zone->isPlaced = true;
    RemoveListeners(UIHandler::PlaceButton());
    if (DeadBody* body = currentDeadBody.Get()) body->PlaceMe();
    Show(UIHandler::PlaceButton(), false);
    Show(UIHandler::DropButton(), false);
    RemoveListeners(UIHandler::DropButton());
    // Uses the kept reference, since the slot may be empty by now, and comes after the body has
    // been placed.
    if (zone) zone->Placed();
    SwitchAllZonesOff();
}

void PlayerController::SwitchAllZonesOff() {
    // Goes through the full list, not just the open zones, because the zone filled a moment ago
    // must lose its marker and collider too.
    for (auto& zone : deadBodyFinals) {
        if (!zone) continue;
        if (zone->myObject) zone->myObject->SetActive(false);
        SetZoneCollider(*zone, false);
    }
}

}  // namespace game
