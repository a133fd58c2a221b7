/*
 * Reads the mail screen's list, settles on a job and queues the steps that take it: bring up its
 * message, press OK, wait for the screen to go. The choice is made once, at planning time, from
 * the buttons then listed; if there are none, only a wait is queued and the choice is left to a
 * later call. The queued steps hold engine::Ref handles, since the screen and its buttons can
 * vanish before a step runs.
 */
#include "app/autoplay/AutoplayDriver.h"

// The mail screen: picks the first open job.

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "app/RouteFinder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiQuery.h"
#include "engine/world/Camera.h"
#include "engine/world/Collider.h"
#include "engine/world/FirstPersonController.h"
#include "engine/world/Physics.h"
#include "engine/world/VehicleController.h"
#include "game/CarEnterHandler.h"
#include "game/CarExitHandler.h"
#include "game/CleanableObject.h"
#include "game/ClientMessagesHandler.h"
#include "game/CrimeMailBtn.h"
#include "game/DeadBody.h"
#include "game/DeadBodyDrop.h"
#include "game/Dustbin.h"
#include "game/LayerUtility.h"
#include "game/Level1.h"
#include "game/LoadingScript.h"
#include "game/MainMenuUIHandler.h"
#include "game/Mop.h"
#include "game/PlayerController.h"
#include "game/RadialMenu.h"
#include "game/RaycastHandler.h"
#include "game/SimpleInteractableObj.h"
#include "game/SimpleObjectDroper.h"
#include "game/SimpleObjectPicker.h"
#include "game/Sponge.h"
#include "game/TaskSystemHandler.h"
#include "game/TaskSystemUIHandler.h"
#include "game/Trash.h"
#include "game/TriggerEnterExit.h"
#include "game/UIHandler.h"
#include "game/WaterBucket.h"
#include "game/WaterSprayBtn.h"
#include "app/autoplay/AutoplayHelpers.h"

namespace app {

using namespace autoplay;

namespace {

// The mail buttons as the list shows them, top first.
std::vector<game::CrimeMailBtn*> MailButtons(const game::ClientMessagesHandler& mail) {
    std::vector<game::CrimeMailBtn*> buttons;
    engine::Transform* list = mail.contentTransform.Get();
    if (!list) return buttons;
    for (int i = 0; i < list->ChildCount(); ++i) {
        engine::GameObject& child = list->GetChild(i)->GetGameObject();
        auto* button = child.GetComponent<game::CrimeMailBtn>();
        // A button already marked for destruction can still be among the children, so it is left
        // out along with the hidden ones.
        if (button && !child.IsDestroyPending() && child.ActiveInHierarchy()) buttons.push_back(button);
    }
    return buttons;
}

// An open job shows its open mark; without marks the button's message says.
bool IsOpen(const game::CrimeMailBtn& button) {
    // The open mark decides alone when there is one: hidden, it means done, and neither the done
    // mark nor the message is consulted.
    if (button.incomplete) return button.incomplete->ActiveInHierarchy();
    if (button.complete) return !button.complete->ActiveInHierarchy();
    return !button.clientMessage.isCompleted;
}

}  // namespace

// Returns false without queuing anything when no mail screen is found, and true once it has queued
// steps, even if that is only the wait for the buttons.
bool AutoplayDriver::PlanMail() {
    // The mail screen is the message list that has a place to list its buttons.
    game::ClientMessagesHandler* found = nullptr;
    for (auto* m : engine::FindObjectsOfType<game::ClientMessagesHandler>(false))
        if (!found && m->contentTransform) found = m;
    if (!found) return false;
    planKey = "mail";
    engine::Ref<game::ClientMessagesHandler> mail(found);
    std::vector<game::CrimeMailBtn*> buttons = MailButtons(*found);
    if (buttons.empty()) {
        // The list is read afresh on each check, as buttons may be added after the screen opens. A
        // screen that has gone also ends the wait.
        WaitFor("wait for the mail", [mail] { return !mail || !MailButtons(*mail).empty(); }, 3);
        // Failed tries are counted per key, so clearing it keeps this wait from being counted
        // against the "mail" key.
        queue.back().key.clear();
        queue.back().note = "the mail screen lists no client messages";
        return true;
    }
    // What the list shows, top first, as a person reads it.
    auto nameOf = [](const game::CrimeMailBtn& b) {
        // The name on screen comes first; the message's own name stands in when the label is
        // missing or empty.
        return b.clientNameTxt && !b.clientNameTxt->text.empty() ? b.clientNameTxt->text : b.clientMessage.clientName;
    };
    std::string list;
    game::CrimeMailBtn* pick = nullptr;
    for (game::CrimeMailBtn* b : buttons) {
        list += (list.empty() ? "" : " | ") + nameOf(*b) + (IsOpen(*b) ? " (open)" : " (done)");
        // The loop goes on after the pick so that the report covers the whole list, for example
        // "mail: A (done) | B (open) | C (open)" with B picked.
        if (!pick && IsOpen(*b)) pick = b;
    }
    Say("mail: " + list);
    bool again = !pick;
    // The empty list has already returned above, so there is a front button to take.
    if (again) pick = buttons.front();
    std::string name = nameOf(*pick);
    if (again) Say("every job is done; taking " + name + "'s again");

    // The detail view starts on the top button; another job is touched first.
    struct State {
        Tap tap;
        bool tapped = false;
    };
    // The tap runs over several frames, so its state must outlive this function and be shared by
    // copies of the callback.
    auto st = std::make_shared<State>();
    engine::Ref<game::CrimeMailBtn> chosen(pick);
    Action a;
    a.what = "job: " + name;
    a.timeout = 5;
    a.key = planKey;
    a.update = [this, mail, chosen, st](Action& self) {
        if (!mail || !chosen) {
            self.note = "the mail screen went away";
            return Status::Failed;
        }
        const engine::Text* text = mail->mainMessage.Get();
        // The chosen job counts as shown when the detail text equals its message, which also
        // covers a job that is on display without any touch.
        bool shown = text && text->text == chosen->clientMessage.clientMessage;
        // Once the tap is complete the button is not touched again; the step only waits for the
        // text. The note is set while still running so that a timeout has its reason ready.
        if (st->tapped) {
            self.note = "the detail view does not show the chosen message";
            return shown ? Status::Done : Status::Running;
        }
        if (shown) return Status::Done;
        // An empty detail view gets one second from the step's start to fill in by itself before
        // the button is touched.
        if ((!text || text->text.empty()) && now - self.started < 1.0) return Status::Running;
        self.note = "the mail button cannot be touched";
        // TapObject is called once per frame with the same Tap until it reports Done.
        if (TapObject(st->tap, &chosen->GetGameObject()) == Status::Done) st->tapped = true;
        return Status::Running;
    };
    Push(std::move(a));
    // The button is looked up when the press runs, not now, so a mail screen that has gone yields
    // null instead of a stale pointer.
    Press("press OK", [mail] { return mail && mail->OKBtn ? &mail->OKBtn->GetGameObject() : nullptr; });
    // The job counts as taken when the mail screen is hidden or gone.
    WaitFor("take the job", [mail] { return !mail || !mail->GetGameObject().ActiveInHierarchy(); }, 3);
    queue.back().note = "OK did not take the job";
    return true;
}

}  // namespace app
