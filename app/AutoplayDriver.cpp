/*
 * Plays the game by judging the live scene and feeding touches and a move stick to the input
 * layer. BeforeFrame refreshes the scene references, reports progress, plans a few actions when
 * the queue is empty, updates the front action and feeds the input. Actions run over many frames
 * and keep their progress in shared state structs; a failed one empties the queue, so the next
 * plan starts from the scene as it then stands. Look, spray and tap share one list of fingers and
 * have to give way to each other, because a tap needs the screen to itself.
 */
#include "app/AutoplayDriver.h"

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

namespace app {

namespace {

constexpr float kAimedDegrees = 0.6f;     // the view counts as on target within this angle
constexpr float kCleanRed = 0.9f;         // a vertex this bright needs no more water
constexpr double kVertexSeconds = 0.7;    // longest hold on one dirty spot before moving on
constexpr double kWashStallSeconds = 8;   // spraying this long without the dirt going down is stuck
constexpr int kMaxAttempts = 3;           // tries per task object before the run gives up
constexpr double kWalkStallSeconds = 3;   // walking this long without getting nearer is stuck

// Brings an angle into the range from -180 up to but not including 180. fmod keeps the sign of its
// input, hence the correction: 190 becomes 370, then 10, then -170; -190 becomes -10, then 350,
// then 170.
float Wrap180(float degrees) {
    degrees = std::fmod(degrees + 180.0f, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    return degrees - 180.0f;
}

glm::vec3 Flat(glm::vec3 v) {
    v.y = 0;
    return v;
}

float FlatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(Flat(a - b)); }

// Positive degrees turn +Z towards +X, the same sense as the yaw from Angles: (0, 0, 1) turned by
// 90 gives (1, 0, 0).
glm::vec3 RotateY(const glm::vec3& v, float degrees) {
    float r = glm::radians(degrees), c = std::cos(r), s = std::sin(r);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// Yaw and pitch of a direction in the first-person controller's convention (yaw about +Y from +Z
// towards +X, pitch positive downwards), degrees.
glm::vec2 Angles(const glm::vec3& dir) {
    // The direction must not have zero length, as normalizing it would divide by zero; callers
    // test that first. The clamp keeps rounding from pushing asin out of its domain. Straight
    // down, (0, -1, 0), gives a pitch of +90.
    glm::vec3 d = glm::normalize(dir);
    return {glm::degrees(std::atan2(d.x, d.z)), glm::degrees(-std::asin(std::clamp(d.y, -1.0f, 1.0f)))};
}

// Null counts as inactive, so callers may pass references that were never bound.
bool Active(const engine::Component* c) { return c && c->GetGameObject().ActiveInHierarchy(); }

bool Active(const engine::Ref<engine::GameObject>& o) { return o && o->ActiveInHierarchy(); }

bool EndsWith(const std::string& s, const std::string& tail) {
    // The length test comes first because the subtraction would wrap round for a tail longer than
    // the string.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether one of the event's scene bindings calls that operation ("Target.Component.Op").
bool BindsOp(const engine::Event<>& event, const std::string& op) {
    // The dot is part of the match, so looking for "StartGame" does not accept "Menu.RestartGame"
    // or any other operation that merely ends alike.
    for (const auto& call : event.persistent)
        if (EndsWith(call.description, "." + op)) return true;
    return false;
}

// A trigger whose entry arms the car's Enter button: a way into the car.
bool ArmsEnter(const game::TriggerEnterExit& trigger) { return BindsOp(trigger.TagEnterEvent, "SetEnterCarFunctions"); }

// Returns null when nothing passes the predicate, and the first one found when two are equally
// near. The distance is measured in three dimensions, height included.
template <class T, class P>
T* Nearest(const glm::vec3& from, P&& wanted) {
    T* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    // Inactive objects are searched as well, so a predicate has to test for activity itself where
    // that matters. PlanObject leaves the test out for drop spots, so that it can find one that is
    // not switched on yet and wait for it.
    for (T* t : engine::FindObjectsOfType<T>(true)) {
        if (!wanted(*t)) continue;
        float d = glm::distance(from, t->GetTransform().Position());
        if (d < bestDistance) {
            bestDistance = d;
            best = t;
        }
    }
    return best;
}

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

std::string Metres(float m) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f m", static_cast<double>(m));
    return buf;
}

}  // namespace

AutoplayDriver::AutoplayDriver(engine::Runtime& rt, std::FILE* o) : AutoplayDriver(rt, Options{}, o) {}

AutoplayDriver::AutoplayDriver(engine::Runtime& rt, Options opts, std::FILE* o) : runtime(rt), options(opts), out(o) {
    // A phone: the interface and the tool wheel read touches, not the mouse.
    engine::Input::SetMobilePlatform(true);
}

AutoplayDriver::~AutoplayDriver() = default;

void AutoplayDriver::Say(const std::string& line) {
    std::fprintf(out, "%s\n", line.c_str());
    // Flushed line by line, so that the narration is complete up to the last step if the process
    // is ended.
    std::fflush(out);
}

// Only records the outcome and marks the fingers as lifted; it does not leave the caller. Planners
// therefore return right after it, and BeforeFrame still has to feed the lifted fingers to the
// game.
void AutoplayDriver::Fail(const std::string& why) {
    Say("stuck: " + why);
    EndAllFingers();
    finished = true;
    exitCode = 3;
}

// Updates at most one action a frame. Past the first test every way out goes through Feed, because
// that is where finger phases move on; skipping it would leave a touch in its old phase for
// another frame.
void AutoplayDriver::BeforeFrame() {
    if (finished) return;
    now = runtime.realTime;
    // The stick holds for one frame only: an action that wants to keep moving sets it again in
    // each update, and the player stops as soon as none does.
    moveStick = {0, 0};
    Observe();
    Report();
    // Report may just have finished the run on seeing the final objective; its lifted fingers
    // still have to be sent.
    if (finished) {
        Feed();
        return;
    }
    if (now > options.maxSeconds) {
        Fail("the level was not finished within " + Seconds(options.maxSeconds) + " of play" +
             (queue.empty() ? "" : " (last step: " + queue.front().what + ")"));
        Feed();
        return;
    }
    if (queue.empty()) Plan();
    if (!finished && !queue.empty()) {
        Action& a = queue.front();
        // A negative start marks an action that has not had its first update. The clock begins
        // here and not when the action is queued, so waiting behind others uses up none of its
        // timeout.
        if (a.started < 0) {
            a.started = now;
            if (!a.quiet) Say(a.what);
        }
        Status status = a.update(a);
        // Only a running action can time out; one that completes in the very frame its time ends
        // still counts as done. The generic text is used only when the action left no better note.
        if (status == Status::Running && now - a.started > a.timeout) {
            status = Status::Failed;
            if (a.note.empty()) a.note = "no progress for " + Seconds(a.timeout);
        }
        if (status == Status::Done) {
            queue.pop_front();
            // Pushed in reverse so that the inserted actions run in the order they were added: for
            // a choose followed by a wash, the wash goes to the front first and the choose then
            // lands ahead of it.
            for (auto it = insertFront.rbegin(); it != insertFront.rend(); ++it) queue.push_front(std::move(*it));
            insertFront.clear();
        } else if (status == Status::Failed) {
            std::string why = a.what + ": " + a.note;
            // Counted by key and not by action, so all the steps planned for one object share a
            // count. StandPoint reads the same count to come from another side on the next try.
            int tries = ++attempts[a.key];
            insertFront.clear();
            queue.clear();
            EndAllFingers();
            if (a.key.empty() || tries >= kMaxAttempts) Fail(why);
            else Say("retry: " + why);
        }
    }
    Feed();
}

void AutoplayDriver::Observe() {
    engine::Scene& scene = runtime.ActiveScene();
    // A changed handle means another scene is active, and the old references, queued actions and
    // attempt counts mean nothing there. jobDone is not reset, because PlanMenu needs it in the
    // scene that follows the level.
    if (scene.handle != view.sceneHandle) {
        view = SceneView{};
        view.sceneHandle = scene.handle;
        queue.clear();
        insertFront.clear();
        attempts.clear();
        fingers.clear();
        lookFinger.reset();
        sprayFinger.reset();
        lastObjective.clear();
        lastRows.clear();
        sceneSince = now;
        Say("scene: " + scene.name);
    }
    // These lookups are repeated each frame while the reference is unset, so an object that
    // appears some time after the scene began is still picked up.
    if (!view.hud) view.hud = engine::FindObjectOfType<game::UIHandler>(true);
    if (!view.taskRows) view.taskRows = engine::FindObjectOfType<game::TaskSystemUIHandler>(true);
    if (!view.player) view.player = engine::FindObjectOfType<game::PlayerController>(true);
    if (!view.gaze) view.gaze = engine::FindObjectOfType<game::RaycastHandler>(true);
    if (!view.walker) view.walker = engine::FindObjectOfType<engine::FirstPersonController>(true);
    if (!view.wheel) view.wheel = engine::FindObjectOfType<game::RadialMenu>(true);
    if (!view.spray) view.spray = engine::FindObjectOfType<game::WaterSprayBtn>(true);
}

void AutoplayDriver::Report() {
    if (game::TaskSystemUIHandler* rows = view.taskRows.Get()) {
        std::string line;
        for (size_t i = 0; i < rows->taskParents.size(); ++i) {
            if (!Active(rows->taskParents[i])) continue;
            // The three lists run in parallel by index, but the text lists may be shorter than the
            // list of parents or have unset entries; a missing text prints as nothing.
            std::string desc = i < rows->descriptionTxts.size() && rows->descriptionTxts[i] ? rows->descriptionTxts[i]->text : "";
            std::string amount = i < rows->amountTxts.size() && rows->amountTxts[i] ? rows->amountTxts[i]->text : "";
            if (!line.empty()) line += " | ";
            line += desc + " " + amount;
        }
        if (!line.empty() && line != lastRows) {
            lastRows = line;
            Say("tasks: " + line);
        }
    }
    game::UIHandler* hud = view.hud.Get();
    // Nothing is taken from the HUD until both the panel and its text are showing, so
    // lastObjective holds only what was visible on the screen. Plan relies on that when it waits
    // for the final objective.
    if (!hud || !Active(hud->objectivePanel) || !hud->objectiveTxt || !Active(hud->objectiveTxt.Get())) return;
    const std::string& text = hud->objectiveTxt->text;
    if (!text.empty() && text != lastObjective) {
        lastObjective = text;
        Say("objective: " + text);
    }
    // A level without the car round it ends here; with the car the way back is still to go.
    if (text == FinalObjective && !Intro()) Finish("finished after " + Seconds(now));
}

void AutoplayDriver::Finish(const std::string& line) {
    Say(line);
    EndAllFingers();
    finished = true;
    exitCode = 0;
}

// What a person would do next, judged from the scene as it stands: wait out the loading screen,
// go through the menu and the mail screen, walk to the car and drive it to the crime scene; there
// finish what is in hand, then bodies, misplaced objects, trash and the dirty surfaces, nearest
// first; then back into the car and home.
void AutoplayDriver::Plan() {
    planKey.clear();
    // The order matters: the loading screen comes first because it covers everything else. A
    // planner that returns true has either queued something or ended the run, and the ones after
    // it are not asked.
    if (PlanLoading() || PlanMenu() || PlanMail() || PlanLevelComplete()) return;
    if (!view.player || !view.walker || !view.gaze || !view.hud) {
        // The kit's first scene and the splash move on by themselves.
        if (now - sceneSince > options.idleSeconds) {
            // Names only the first part missing in this fixed order: without both a player and a
            // gaze the message speaks of the PlayerController.
            std::string missing = !view.player ? "PlayerController" : !view.walker ? "FirstPersonController"
                                  : !view.gaze ? "RaycastHandler" : "UIHandler";
            Fail("the scene " + runtime.ActiveScene().name + " offers nothing to do (it has no " + missing +
                 " to play with)");
        }
        // Leaves the queue empty, so the next frame plans again with freshly looked-up references.
        return;
    }
    if (!Eye()) {
        Fail("the gaze has no camera");
        return;
    }
    if (PlanCar()) return;
    planKey.clear();
    if (PlanBody() || PlanObject() || PlanTrash() || PlanCleaning()) return;
    // Report has already run this frame, so lastObjective is up to date. With the intro in the
    // scene the final objective is not the end: the player still has to get back into the car.
    if (Intro() && lastObjective == FinalObjective) {
        planKey = "car";
        PlanBoarding("walk back to the car");
        return;
    }
    planKey = "objective";
    WaitFor("wait for the objective \"" + std::string(FinalObjective) + "\"", [this] { return lastObjective == FinalObjective; }, 5);
    // WaitFor appends to the queue, so back() is the wait just queued. The note set here becomes
    // the reason given if the wait runs out of time; the same pattern follows other waits below.
    queue.back().note = "every task object is finished but the objective did not show";
}

bool AutoplayDriver::PlanLoading() {
    if (!OverlayUp()) return false;
    WaitFor("wait for the loading screen", [this] { return !OverlayUp(); }, 30);
    // Waits are silent by default; this one is announced because a loading screen can take up a
    // good part of the run.
    queue.back().quiet = false;
    queue.back().note = "the loading screen stayed up";
    return true;
}

bool AutoplayDriver::PlanMenu() {
    auto* menu = engine::FindObjectOfType<game::MainMenuUIHandler>();
    if (!menu) return false;
    // The main menu is met twice: before the job, where Play is pressed, and after it, where
    // arriving means the whole round is complete.
    if (jobDone) {
        Finish("finished after " + Seconds(now) + ", back in the main menu");
        return true;
    }
    planKey = "menu";
    engine::Button* play = nullptr;
    // The button is recognised by what its click calls, not by its caption or object name. The
    // first match is kept.
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>(false))
        if (BindsOp(b->onClick, "StartGame")) play = play ? play : b;
    if (!play) {
        Fail("the main menu has no button that starts the game");
        return true;
    }
    // The press runs in later frames, when the button may have been destroyed. A Ref can be tested
    // then, where a plain pointer could not.
    engine::Ref<engine::Button> button(play);
    Press("press Play", [button] { return button ? &button->GetGameObject() : nullptr; });
    int handle = view.sceneHandle;
    WaitFor("wait for the game", [this, handle] { return OverlayUp() || runtime.ActiveScene().handle != handle; }, 5);
    queue.back().note = "Play did not start loading the game";
    return true;
}

namespace {

// The mail buttons as the list shows them, top first.
std::vector<game::CrimeMailBtn*> MailButtons(const game::ClientMessagesHandler& mail) {
    std::vector<game::CrimeMailBtn*> buttons;
    engine::Transform* list = mail.contentTransform.Get();
    if (!list) return buttons;
    for (int i = 0; i < list->ChildCount(); ++i) {
        engine::GameObject& child = list->GetChild(i)->GetGameObject();
        auto* button = child.GetComponent<game::CrimeMailBtn>();
        if (button && !child.IsDestroyPending() && child.ActiveInHierarchy()) buttons.push_back(button);
    }
    return buttons;
}

// An open job shows its open mark; without marks the button's message says.
bool IsOpen(const game::CrimeMailBtn& button) {
    if (button.incomplete) return button.incomplete->ActiveInHierarchy();
    if (button.complete) return !button.complete->ActiveInHierarchy();
    return !button.clientMessage.isCompleted;
}

}  // namespace

bool AutoplayDriver::PlanMail() {
    // The mail screen is the message list that has a place to list its buttons.
    game::ClientMessagesHandler* found = nullptr;
    for (auto* m : engine::FindObjectsOfType<game::ClientMessagesHandler>(false))
        if (!found && m->contentTransform) found = m;
    if (!found) return false;
    planKey = "mail";
    // The queued steps show the wanted job, press OK and wait for the screen to go away. Each
    // looks at the mail through this reference, since the screen can vanish between them.
    engine::Ref<game::ClientMessagesHandler> mail(found);
    std::vector<game::CrimeMailBtn*> buttons = MailButtons(*found);
    if (buttons.empty()) {
        WaitFor("wait for the mail", [mail] { return !mail || !MailButtons(*mail).empty(); }, 3);
        queue.back().key.clear();
        queue.back().note = "the mail screen lists no client messages";
        return true;
    }
    // What the list shows, top first, as a person reads it.
    auto nameOf = [](const game::CrimeMailBtn& b) {
        return b.clientNameTxt && !b.clientNameTxt->text.empty() ? b.clientNameTxt->text : b.clientMessage.clientName;
    };
    std::string list;
    game::CrimeMailBtn* pick = nullptr;
    for (game::CrimeMailBtn* b : buttons) {
        list += (list.empty() ? "" : " | ") + nameOf(*b) + (IsOpen(*b) ? " (open)" : " (done)");
        if (!pick && IsOpen(*b)) pick = b;
    }
    Say("mail: " + list);
    // With every job done, the top one is taken again so that there is still a level to play.
    bool again = !pick;
    if (again) pick = buttons.front();
    std::string name = nameOf(*pick);
    if (again) Say("every job is done; taking " + name + "'s again");

    // The detail view starts on the top button; another job is touched first.
    struct State {
        Tap tap;
        bool tapped = false;
    };
    // State that changes between updates sits behind a shared pointer: std::function may copy its
    // lambda, and a plain copy captured in the lambda would be const inside it. The other actions
    // below do the same.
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
        // The chosen job counts as shown when the detail text equals its message; there is no
        // other sign of the selection to go by here.
        bool shown = text && text->text == chosen->clientMessage.clientMessage;
        // After the touch the action only waits for the text to change. A second tap would have to
        // start from a fresh Tap, as this one has run through its phases.
        if (st->tapped) {
            self.note = "the detail view does not show the chosen message";
            return shown ? Status::Done : Status::Running;
        }
        if (shown) return Status::Done;
        // Gives the screen up to a second to fill in its first message. Without this the top job,
        // which is shown without a touch, would be tapped needlessly while the text is still
        // empty.
        if ((!text || text->text.empty()) && now - self.started < 1.0) return Status::Running;
        self.note = "the mail button cannot be touched";
        if (TapObject(st->tap, &chosen->GetGameObject()) == Status::Done) st->tapped = true;
        return Status::Running;
    };
    Push(std::move(a));
    Press("press OK", [mail] { return mail && mail->OKBtn ? &mail->OKBtn->GetGameObject() : nullptr; });
    WaitFor("take the job", [mail] { return !mail || !mail->GetGameObject().ActiveInHierarchy(); }, 3);
    queue.back().note = "OK did not take the job";
    return true;
}

bool AutoplayDriver::PlanLevelComplete() {
    game::UIHandler* hud = view.hud.Get();
    if (!hud || !Active(hud->levelCompletePanel)) return false;
    // Said once only, since a repeated try at pressing Home comes through here again.
    if (!jobDone) Say("level complete");
    jobDone = true;
    planKey = "home";
    engine::Button* home = nullptr;
    // Only the panel's own buttons are searched, so another button elsewhere that also goes home
    // is not taken.
    for (engine::Button* b : hud->levelCompletePanel->GetComponentsInChildren<engine::Button>(false))
        if (!home && BindsOp(b->onClick, "GoToHome")) home = b;
    if (!home) {
        Fail("the level-complete panel has no button that goes home");
        return true;
    }
    engine::Ref<engine::Button> button(home);
    Press("press Home", [button] { return button ? &button->GetGameObject() : nullptr; });
    int handle = view.sceneHandle;
    WaitFor("wait for home", [this, handle] { return OverlayUp() || runtime.ActiveScene().handle != handle; }, 5);
    queue.back().note = "Home did not start loading the main menu";
    return true;
}

// The level's intro: into the car, then drive it to the crime scene; back in the car at the end
// the level-complete panel is awaited.
bool AutoplayDriver::PlanCar() {
    if (!Intro()) return false;
    game::CarEnterHandler* seat = Seat();
    // The task system's instance tells the phases apart. Seated with all tasks done: wait for the
    // panel. Seated otherwise: drive. On foot without an instance: walk to the car. On foot with
    // one: return false, and the work at the scene is planned instead.
    game::TaskSystemHandler* tasks = game::TaskSystemHandler::Instance.Get();
    if (seat && seat->isInCar) {
        planKey = "drive";
        if (tasks && tasks->areAllTasksDone) {
            WaitFor("wait for the level-complete panel", [this] { return view.hud && Active(view.hud->levelCompletePanel); }, 3);
            queue.back().note = "back in the car with every task done, but the level-complete panel did not show";
            return true;
        }
        PlanDrive();
        return true;
    }
    if (tasks) return false;
    planKey = "car";
    PlanBoarding("walk to the car");
    return true;
}

// Serves both ways into the car, at the start of the level and after the last task; only the label
// differs.
void AutoplayDriver::PlanBoarding(const std::string& label) {
    game::CarEnterHandler* seat = Seat();
    if (!seat) {
        Fail("the level's intro has no car to get into");
        return;
    }
    glm::vec3 at = view.walker->GetTransform().Position();
    // Captures the position by value, so the wait below keeps searching from where the player
    // stood when it was planned. The collider is required because the goal is the middle of its
    // box.
    auto way = [at]() {
        return Nearest<game::TriggerEnterExit>(at, [](game::TriggerEnterExit& t) {
            return t.IsActiveAndEnabled() && ArmsEnter(t) && t.GetGameObject().GetComponent<engine::Collider>();
        });
    };
    game::TriggerEnterExit* trigger = way();
    if (!trigger) {
        // Once a trigger is switched on this wait is done, the queue is empty, and the next plan
        // comes back here and finds the way in.
        WaitFor("wait for a way into the car", [way] { return way() != nullptr; }, 5);
        queue.back().note = "no way into the car is switched on";
        return;
    }
    glm::vec3 goal = trigger->GetGameObject().GetComponent<engine::Collider>()->GetBounds().center;
    // Replaces the height of the box's middle with that of the player's feet, so that the walk
    // leads along the floor.
    goal.y = at.y;
    engine::Ref<engine::Button> enter = seat->enterCar;
    engine::Ref<game::CarEnterHandler> seatRef(seat);
    glm::vec3 car = seat->GetTransform().Position() + glm::vec3(0, 1.0f, 0);
    // The walk also ends as soon as the Enter button shows: the trigger's volume can be entered
    // well before its middle is reached, and the car itself may stand in the way of that point.
    Walk(label, goal, 0.3f, car, [enter] { return enter && enter->GetGameObject().ActiveInHierarchy(); });
    Press("press Enter", [enter] { return enter ? &enter->GetGameObject() : nullptr; });
    WaitFor("get into the car", [seatRef] { return !seatRef || seatRef->isInCar; }, 3);
    queue.back().note = "the Enter button did not seat the player";
}

// Drives with the move stick towards the exit trigger that is switched on, slowing down on the
// way in, until the trigger takes the player out.
void AutoplayDriver::PlanDrive() {
    game::CarEnterHandler* seat = Seat();
    engine::VehicleController* car = seat ? seat->carController.Get() : nullptr;
    if (!car) {
        Fail("in the car, but the car has no vehicle controller");
        return;
    }
    game::CarExitHandler* exit = Nearest<game::CarExitHandler>(car->GetTransform().Position(), [](game::CarExitHandler& e) {
        return e.IsActiveAndEnabled();
    });
    if (!exit) {
        Fail("in the car, but no exit trigger of a crime scene is switched on");
        return;
    }
    struct State {
        float best = std::numeric_limits<float>::infinity();  // nearest to the trigger so far, metres
        // The infinite best distance makes the first update count as progress, and that sets this
        // time too, so the zero is not used for judging a stall.
        double bestAt = 0;
    };
    engine::Ref<game::CarEnterHandler> seatRef(seat);
    engine::Ref<engine::VehicleController> carRef(car);
    engine::Ref<game::CarExitHandler> exitRef(exit);
    auto st = std::make_shared<State>();
    Action a;
    a.what = "drive to the crime scene";
    a.timeout = 90;
    a.key = planKey;
    a.update = [this, seatRef, carRef, exitRef, st](Action& self) {
        // Being out of the car is the success, as the trigger takes the player out. This has to be
        // tested before the trigger itself, which is switched off once the car is parked and would
        // then look like a failure.
        if (!seatRef || !seatRef->isInCar) return Status::Done;
        if (!carRef || !exitRef || !exitRef->GetGameObject().ActiveInHierarchy()) {
            self.note = "the car or its exit trigger went away";
            return Status::Failed;
        }
        auto* box = exitRef->GetGameObject().GetComponent<engine::Collider>();
        glm::vec3 target = box ? box->GetBounds().center : exitRef->GetTransform().Position();
        engine::Transform& body = carRef->GetTransform();
        glm::vec3 d = Flat(target - body.Position());
        float dist = glm::length(d);
        // Getting nearer by less than 0.3 m does not count, so that a car rocking on the spot is
        // still seen as stuck: with a best of 20.0 m, 19.8 is no progress and 19.6 is.
        if (dist < st->best - 0.3f) {
            st->best = dist;
            st->bestAt = now;
        } else if (now - st->bestAt > 6.0) {
            self.note = "the car got no nearer, " + Metres(dist) + " short";
            return Status::Failed;
        }
        glm::vec3 forward = Flat(body.Forward());
        // The turn is the shortest signed yaw from the car's heading to the target. Both lengths
        // are tested because Angles cannot take a zero vector.
        float turn = dist > 1e-3f && glm::length(forward) > 1e-4f ? Wrap180(Angles(d).x - Angles(forward).x) : 0.0f;
        // Full lock from 25 degrees on, in proportion below that: a turn of 10 degrees steers with
        // 0.4.
        float steer = std::clamp(turn / 25.0f, -1.0f, 1.0f);
        // Fast on the open road, slow into the trigger and round sharp bends.
        float want = std::clamp(0.5f * dist, 3.0f, 12.0f);
        if (std::abs(turn) > 45.0f) want = std::min(want, 4.0f);
        // At 10 m the wanted speed is 5: rolling at 3.5 gives a throttle of 0.5, while rolling at
        // 8 gives -1, which slows the car. From 24 m on the wanted speed stays at 12, and within 6
        // m it stays at 3 so that the car does not stop short.
        float throttle = std::clamp((want - carRef->ForwardSpeed()) / 3.0f, -1.0f, 1.0f);
        moveStick = glm::vec2(steer, throttle);
        return Status::Running;
    };
    Push(std::move(a));
    WaitFor("wait for the tasks", [] { return static_cast<bool>(game::TaskSystemHandler::Instance); }, 3);
    queue.back().note = "out of the car, but the task system did not start";
    // The next plan should not start while the car is still being parked; the trigger going
    // inactive is the sign that this is over.
    WaitFor("wait for the car to be parked", [exitRef] { return !exitRef || !exitRef->GetGameObject().ActiveInHierarchy(); }, 4);
    queue.back().note = "the exit trigger did not park the car";
}

// Handles one half of the job per call: with a body in hand it plans the way to a drop zone,
// otherwise the way to the nearest body left. The other half is planned once the queue is empty
// again.
bool AutoplayDriver::PlanBody() {
    game::PlayerController* pc = view.player.Get();
    glm::vec3 at = view.walker->GetTransform().Position();
    if (game::DeadBody* carried = pc->currentDeadBody.Get()) {
        engine::Ref<game::DeadBody> body(carried);
        planKey = "body:" + carried->GetGameObject().Name();
        // The body can be marked as placed while the player still refers to it. Planning now would
        // look for a second drop zone for it, so the reference has to clear first.
        if (carried->isPlaced) {
            WaitFor("wait for " + carried->GetGameObject().Name() + " to be packed",
                    [this, body] { return !view.player->currentDeadBody || view.player->currentDeadBody.Get() != body.Get(); }, 3);
            return true;
        }
        // A zone fits only if it is free, active and of the body's own type.
        auto type = carried->myType;
        game::DeadBodyDrop* zone = Nearest<game::DeadBodyDrop>(at, [type](game::DeadBodyDrop& z) {
            return !z.isPlaced && z.myType == type && z.GetGameObject().ActiveInHierarchy();
        });
        if (!zone) {
            Fail("carrying " + carried->GetGameObject().Name() + " but no free drop zone of its type is switched on");
            return true;
        }
        Approach(zone->GetGameObject().Name(), *zone);
        Press("press Place", [] { return game::UIHandler::PlaceButton() ? &game::UIHandler::PlaceButton()->GetGameObject() : nullptr; });
        // A body that no longer exists counts as packed, because there is nothing left to wait
        // for.
        WaitFor("pack " + carried->GetGameObject().Name(), [body] { return !body || body->isPlaced; }, 3);
        return true;
    }
    game::DeadBody* next = Nearest<game::DeadBody>(at, [](game::DeadBody& b) {
        return !b.isPlaced && b.GetGameObject().ActiveInHierarchy();
    });
    if (!next) return false;
    engine::Ref<game::DeadBody> body(next);
    planKey = "body:" + next->GetGameObject().Name();
    Approach(next->GetGameObject().Name(), *next);
    Press("press Hand", [] { return game::UIHandler::InteractHandObj(); });
    WaitFor("take " + next->GetGameObject().Name(),
            [this, body] { return !body || view.player->currentDeadBody.Get() == body.Get(); }, 3);
    return true;
}

bool AutoplayDriver::PlanObject() {
    game::PlayerController* pc = view.player.Get();
    glm::vec3 at = view.walker->GetTransform().Position();
    if (game::SimpleObjectPicker* held = pc->currentObjectPicker.Get()) {
        engine::Ref<game::SimpleObjectPicker> object(held);
        std::string name = held->GetGameObject().Name();
        planKey = "object:" + name;
        if (held->isPlaced) {
            WaitFor("wait for " + name + " to settle",
                    [this, object] { return view.player->currentObjectPicker.Get() != object.Get(); }, 3);
            return true;
        }
        // The object's own spot comes first; without one, the nearest spot of the same type
        // serves, whether or not it is switched on.
        game::SimpleObjectDroper* spot = held->myDroper ? held->myDroper->GetComponent<game::SimpleObjectDroper>() : nullptr;
        if (!spot) {
            auto type = held->myType;
            spot = Nearest<game::SimpleObjectDroper>(at, [type](game::SimpleObjectDroper& s) { return s.myType == type; });
        }
        if (!spot) {
            Fail("holding " + name + " but the scene has no spot of its type");
            return true;
        }
        // An inactive spot is only waited for here. When it comes on, the queue runs empty and the
        // next plan makes the approach.
        if (!spot->GetGameObject().ActiveInHierarchy()) {
            engine::Ref<game::SimpleObjectDroper> s(spot);
            WaitFor("wait for the spot of " + name, [s] { return s && s->GetGameObject().ActiveInHierarchy(); }, 3);
            return true;
        }
        Approach(spot->GetGameObject().Name(), *spot);
        Press("press Place", [] { return game::UIHandler::PlaceButton() ? &game::UIHandler::PlaceButton()->GetGameObject() : nullptr; });
        WaitFor("place " + name, [this, object] {
            // Both conditions are needed: if the object were placed but still in the hand, the
            // next plan would find it there again.
            return !object || (object->isPlaced && view.player->currentObjectPicker.Get() != object.Get());
        }, 3);
        return true;
    }
    game::SimpleObjectPicker* next = Nearest<game::SimpleObjectPicker>(at, [](game::SimpleObjectPicker& p) {
        return !p.isPlaced && p.GetGameObject().ActiveInHierarchy();
    });
    if (!next) return false;
    engine::Ref<game::SimpleObjectPicker> object(next);
    planKey = "object:" + next->GetGameObject().Name();
    Approach(next->GetGameObject().Name(), *next);
    Press("press Hand", [] { return game::UIHandler::InteractHandObj(); });
    WaitFor("take " + next->GetGameObject().Name(),
            [this, object] { return !object || view.player->currentObjectPicker.Get() == object.Get(); }, 3);
    return true;
}

bool AutoplayDriver::PlanTrash() {
    glm::vec3 at = view.walker->GetTransform().Position();
    game::Trash* next = Nearest<game::Trash>(at, [](game::Trash& t) { return !t.isPicked && t.GetGameObject().ActiveInHierarchy(); });
    if (!next) return false;
    planKey = "trash:" + next->GetGameObject().Name();
    // The bin has to be out before anything is collected. Only the tool choice is queued; the next
    // plan picks the nearest trash anew.
    if (!ToolOut("Dustbin")) {
        Choose("Dustbin");
        return true;
    }
    engine::Ref<game::Trash> trash(next);
    Approach(next->GetGameObject().Name(), *next);
    Press("press Hand", [] { return game::UIHandler::InteractHandObj(); });
    WaitFor("collect " + next->GetGameObject().Name(), [trash] { return !trash || trash->isPicked; }, 3);
    return true;
}

bool AutoplayDriver::PlanCleaning() {
    glm::vec3 at = view.walker->GetTransform().Position();
    game::CleanableObject* next = Nearest<game::CleanableObject>(at, [](game::CleanableObject& c) {
        return !c.isCleaned && c.mesh && c.vertexLength > 0 && c.GetGameObject().ActiveInHierarchy();
    });
    if (!next) return false;
    std::string name = next->GetGameObject().Name();
    planKey = "surface:" + name;
    if (!view.spray) {
        Fail(name + " is dirty but the scene has no spray button");
        return true;
    }
    if (!SprayToolOut()) {
        // With the bucket out the spray tool is away for a refill and comes back by itself, so
        // choosing it from the wheel is left for the case where neither is out.
        if (ToolOut("WaterBucket")) {
            WaitFor("wait for the water", [this] { return SprayToolOut(); }, 6);
            return true;
        }
        Choose("Broom");
        return true;
    }
    // Stand back from the surface on its washed side (a wall) or on the player's side (a floor or a
    // table top), far enough to see all of it.
    engine::Transform& t = next->GetTransform();
    const auto& vertices = next->mesh->Vertices();
    const auto& normals = next->mesh->Normals();
    // Both are built in world space: the centre is the mean of the vertices, and the normal is the
    // sum of the vertex normals. For a closed shape that sum can cancel out to almost nothing,
    // which is why its length is tested before it is used.
    glm::vec3 centre(0.0f), normal(0.0f);
    for (size_t i = 0; i < vertices.size(); ++i) {
        centre += t.TransformPoint(vertices[i]);
        if (i < normals.size()) normal += t.TransformDirection(normals[i]);
    }
    centre /= static_cast<float>(vertices.size());
    float radius = 0;
    // The largest distance over the ground from the centre to a vertex, used to keep the player
    // clear of a floor patch or table top.
    for (const auto& v : vertices) radius = std::max(radius, FlatDistance(t.TransformPoint(v), centre));
    // The horizontal part of the unit normal is 0 for a floor and 1 for an upright wall; above 0.7
    // the surface is tilted by more than about 44 degrees and is treated as a wall.
    bool wall = glm::length(normal) > 1e-3f && glm::length(Flat(glm::normalize(normal))) > 0.7f;
    glm::vec3 n = glm::length(normal) > 1e-3f ? glm::normalize(normal) : glm::vec3(0, 1, 0);
    // A wall is washed from a fixed 2.2 m; a table top with a radius of 0.8 m gets 1.8 m.
    float distance = wall ? 2.2f : radius + 1.0f;
    auto stand = StandPoint(*next, centre, distance, wall, n, true);
    if (!stand) {
        Fail("no place to stand and wash " + name + " from");
        return true;
    }
    Walk("walk to " + name, *stand, 0.3f, centre);
    Wash(next);
    return true;
}

void AutoplayDriver::Push(Action a) {
    // The key of the current plan replaces whatever the action had, so planKey must be set before
    // queueing. Actions that go through insertFront do not pass here, which is why the Make
    // methods set the key as well.
    a.key = planKey;
    queue.push_back(std::move(a));
}

void AutoplayDriver::Approach(const std::string& name, engine::Component& target) {
    auto aim = AimPoint(target);
    glm::vec3 point = aim.value_or(target.GetTransform().Position());
    // The reach is a slanted line from the eye to the object, kept a little shorter than the
    // gaze's own distance to leave some slack for standing imprecisely.
    float reach = view.gaze->interactDistance - options.lookSlack;
    float eyeY = view.walker->GetTransform().Position().y + EyeHeight();
    float dv = eyeY - point.y;
    // Pythagoras gives the part of the reach left over the ground. With a reach of 2.0 m, the eye
    // at 1.6 m and the point at 0.4 m, that is sqrt(4 - 1.44) = 1.6, and the player stands 1.3 m
    // away. A point beyond reach in height alone gives 0, and the clamp then makes it 0.7 m.
    float flatReach = std::sqrt(std::max(0.0f, reach * reach - dv * dv));
    float distance = std::clamp(flatReach - 0.3f, 0.7f, 1.5f);
    auto stand = StandPoint(target, point, distance, false, glm::vec3(0, 1, 0), false);
    // Without a free standing place the walk heads for the object itself, and Walk then decides
    // whether that can be reached.
    glm::vec3 goal = stand.value_or(point);
    Walk("walk to " + name, goal, 0.3f, point);
    LookAt("look at " + name, engine::Ref<engine::Component>(&target));
}

// A free place on the floor at `distance` from the aim point from which the object can be seen;
// later attempts for the same object come from further round.
std::optional<glm::vec3> AutoplayDriver::StandPoint(engine::Component& target, const glm::vec3& aim, float distance,
                                                    bool alongNormal, const glm::vec3& normal, bool throughTriggers) {
    glm::vec3 feet = view.walker->GetTransform().Position();
    // The search starts on the side the surface faces or on the side where the player already is,
    // so the first candidate needs the least walking round.
    glm::vec3 dir0 = alongNormal ? Flat(normal) : Flat(feet - aim);
    // Straight above the point, or with a vertical normal, there is no horizontal direction to
    // start from, and any fixed one will do.
    if (glm::length(dir0) < 1e-3f) dir0 = glm::vec3(0, 0, -1);
    dir0 = glm::normalize(dir0);
    // Asks count first because indexing the map would insert an entry for a key that has no
    // failures.
    int attempt = attempts.count(planKey) ? attempts[planKey] : 0;
    const float turns[] = {0, 35, -35, 70, -70, 110, -110, 145, -145, 180};
    std::optional<glm::vec3> fallback;
    for (float turn : turns) {
        // Each earlier failure turns the whole fan by 70 degrees: after one, the candidates begin
        // at 70, 105 and 35 degrees instead of 0, 35 and -35.
        glm::vec3 dir = RotateY(dir0, turn + 70.0f * static_cast<float>(attempt));
        glm::vec3 goal = Flat(aim) + dir * distance;
        goal.y = feet.y;
        if (!StandsFree(goal)) continue;
        // The first free place is remembered even if the target cannot be seen from it. It is
        // returned when no candidate has a clear view; with no free place at all the result is
        // empty.
        if (!fallback) fallback = goal;
        if (Sees(goal + glm::vec3(0, EyeHeight(), 0), target.GetGameObject(), aim, throughTriggers)) return goal;
    }
    return fallback;
}

void AutoplayDriver::Walk(const std::string& label, glm::vec3 goal, float radius, glm::vec3 lookPoint,
                          std::function<bool()> arrived) {
    struct State {
        float best = std::numeric_limits<float>::infinity();  // least way left so far, metres
        double bestAt = 0;                                     // when it was reached
        bool planned = false;
        std::vector<glm::vec3> route;  // waypoints round what stands in the way; empty: straight on
        size_t next = 0;               // the waypoint walked to
        int replans = 0;
    };
    Action a;
    a.what = label;
    a.timeout = 60;
    auto st = std::make_shared<State>();
    a.update = [this, goal, radius, lookPoint, arrived, st](Action& self) {
        engine::Transform& body = view.walker->GetTransform();
        glm::vec3 pos = body.Position();
        glm::vec3 d = Flat(goal - pos);
        float dist = glm::length(d);
        // Past this test the distance is larger than the radius, so the divisions by it further
        // down have no zero divisor.
        if (dist <= radius || (arrived && arrived())) return Status::Done;
        RouteFinder routes(NavigationMask());
        // Straight on when nothing stands in the way, else round it on a route through the floor.
        if (!st->planned) {
            st->planned = true;
            // The route is looked for once, at the first update. While it is empty the player goes
            // straight on and Steer dodges what is near.
            if (!routes.Clear(pos, goal)) st->route = routes.Find(pos, goal);
        }
        glm::vec3 aim = goal;
        float left = dist;
        if (!st->route.empty()) {
            const auto& r = st->route;
            while (st->next + 1 < r.size() && FlatDistance(pos, r[st->next]) < 0.3f) ++st->next;
            // Cut corners: the furthest waypoint ahead that can be walked to straight.
            for (size_t k = std::min(r.size() - 1, st->next + 10); k > st->next; --k)
                if (routes.Clear(pos, r[k])) {
                    st->next = k;
                    break;
                }
            aim = r[st->next];
            left = FlatDistance(pos, aim);
            // The way left is measured along the route, not straight to the goal: walking round a
            // wall can lead away from the goal for a while and would otherwise look like a stall.
            for (size_t k = st->next; k + 1 < r.size(); ++k) left += FlatDistance(r[k], r[k + 1]);
        }
        if (left < st->best - 0.05f) {
            st->best = left;
            st->bestAt = now;
        } else if (now - st->bestAt > kWalkStallSeconds) {
            // A stall first leads to a new route from the present position, twice at most.
            // Resetting the best distance gives each new route its own full stall time; the next
            // stall after that fails the walk.
            if (st->replans < 2) {
                ++st->replans;
                st->route = routes.Find(pos, goal);
                st->next = 0;
                st->best = std::numeric_limits<float>::infinity();
                st->bestAt = now;
                return Status::Running;
            }
            self.note = "no way through, " + Metres(dist) + " short";
            return Status::Failed;
        }
        // The view turns to the point of interest while walking, so little is left for LookAt to
        // do on arrival.
        if (engine::Camera* eye = Eye()) TurnToward(eye->GetTransform(), lookPoint);
        glm::vec3 dir;
        if (st->route.empty()) {
            // Looks ahead 1.2 m at most and not past the goal, so that something behind the goal
            // does not turn the player away from it.
            dir = Steer(pos, d / dist, std::min(dist, 1.2f));
        } else {
            glm::vec3 to = Flat(aim - pos);
            dir = glm::length(to) > 1e-4f ? glm::normalize(to) : d / dist;
        }
        glm::vec3 fwd = Flat(body.Forward()), right = Flat(body.Right());
        if (glm::length(fwd) > 1e-4f) fwd = glm::normalize(fwd);
        if (glm::length(right) > 1e-4f) right = glm::normalize(right);
        // Full speed down to 0.6 m from the goal, then slower: at 0.4 m it is 0.25 + 0.5 = 0.75.
        // The 0.25 keeps the player from creeping to a halt just outside the radius.
        float speed = std::min(1.0f, 0.25f + dist / 0.8f);
        // The stick works in the body's own axes, so the world direction is projected onto right
        // and forward. This lets the player walk sideways or backwards while looking elsewhere.
        moveStick = glm::vec2(glm::dot(dir, right), glm::dot(dir, fwd)) * speed;
        return Status::Running;
    };
    Push(std::move(a));
}

void AutoplayDriver::LookAt(const std::string& label, engine::Ref<engine::Component> target) {
    struct State {
        int corner = 0;          // 0: the middle of its box, then the corners in turn
        double aimedSince = -1;  // since when the view has been on the point
    };
    Action a;
    a.what = label;
    a.timeout = 5;
    auto st = std::make_shared<State>();
    a.update = [this, target, st](Action& self) {
        engine::Component* t = target.Get();
        // A target that is gone ends the look without an error; the actions after it decide what
        // that means.
        if (!t) return Status::Done;
        // Success is the game's own gaze naming the object, not the angle being small, because the
        // hand button depends on the former.
        if (Gazing(*t)) return Status::Done;
        engine::Camera* eye = Eye();
        auto aim = AimPoint(*t);
        if (!eye || !aim) {
            self.note = "it has no collider for the gaze to find";
            return Status::Failed;
        }
        // Once aimed at the middle, try the corners of its box: something may hide the middle.
        glm::vec3 point = *aim;
        // Top, four points at middle height and bottom, tried in this order. Scaling by 0.6 keeps
        // them away from the edge of the box, where a ray could easily miss the object.
        const glm::vec3 corners[] = {{0, 1, 0}, {1, 0, 1}, {-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {0, -1, 0}};
        if (auto* c = t->GetGameObject().GetComponent<engine::Collider>(); c && st->corner > 0)
            point += corners[st->corner - 1] * (c->GetBounds().Extents() * 0.6f);
        glm::vec3 f = eye->GetTransform().Forward();
        glm::vec3 want = point - eye->GetTransform().Position();
        float off = glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(f), glm::normalize(want)), -1.0f, 1.0f)));
        if (off < kAimedDegrees) {
            if (st->aimedSince < 0) st->aimedSince = now;
            // The view rests on each point for 0.4 s, which gives the gaze some frames to find the
            // object before the next point is tried.
            if (now - st->aimedSince > 0.4) {
                // Corner 6 is the last entry of the list, so the count must not go higher or the
                // index above would run past its end.
                if (st->corner >= 6) {
                    self.note = "the gaze ray does not reach it from here";
                    return Status::Failed;
                }
                ++st->corner;
                st->aimedSince = -1;
            }
        } else {
            st->aimedSince = -1;
        }
        TurnToward(eye->GetTransform(), point);
        return Status::Running;
    };
    Push(std::move(a));
}

AutoplayDriver::Action AutoplayDriver::MakePress(const std::string& label, std::function<engine::GameObject*()> target) {
    Action a;
    a.what = label;
    a.timeout = 4;
    a.key = planKey;
    auto tap = std::make_shared<Tap>();
    a.update = [this, target, tap](Action& self) {
        engine::GameObject* o = target();
        // Set anew each frame, so that when the press times out the message tells a missing button
        // from one that is hidden or covered.
        self.note = o ? "the button is not shown, or something covers it" : "the HUD has no such button";
        return TapObject(*tap, o);
    };
    return a;
}

void AutoplayDriver::Press(const std::string& label, std::function<engine::GameObject*()> target) {
    Push(MakePress(label, std::move(target)));
}

AutoplayDriver::Action AutoplayDriver::MakeWait(const std::string& label, std::function<bool()> done, double timeout) {
    Action a;
    a.what = label;
    a.quiet = true;
    a.timeout = timeout;
    a.key = planKey;
    // A wait cannot fail by itself; only the timeout in BeforeFrame ends one whose condition stays
    // false.
    a.update = [done](Action&) { return done() ? Status::Done : Status::Running; };
    return a;
}

void AutoplayDriver::WaitFor(const std::string& label, std::function<bool()> done, double timeout) {
    Push(MakeWait(label, std::move(done), timeout));
}

void AutoplayDriver::Choose(const std::string& entryOp) { Push(MakeChoose(entryOp)); }

AutoplayDriver::Action AutoplayDriver::MakeChoose(const std::string& entryOp) {
    // Steps: 0 open the wheel with its button, 1 touch the entry, 2 see the tool come out.
    struct State {
        int step = 0;
        Tap tap;
    };
    Action a;
    a.key = planKey;
    a.what = "choose " + entryOp;
    a.quiet = true;
    a.timeout = 6;
    auto st = std::make_shared<State>();
    a.update = [this, entryOp, st](Action& self) {
        Tap* tap = &st->tap;
        game::RadialMenu* wheel = view.wheel.Get();
        if (!wheel) {
            self.note = "the scene has no tool wheel";
            return Status::Failed;
        }
        bool open = wheel->GetGameObject().ActiveInHierarchy();
        switch (st->step) {
            case 0: {
                // A wheel that is already open needs no touch on its button. While the tap is in
                // phase 1 its finger is still down, and replacing the tap then would forget that
                // finger without lifting it.
                if (open && tap->phase != 1) {
                    *tap = Tap{};
                    st->step = 1;
                    return Status::Running;
                }
                engine::Button* opener = WheelOpener();
                if (!opener) {
                    self.note = "no button opens the tool wheel";
                    return Status::Failed;
                }
                if (tap->phase == 0 && fingers.empty()) Say("open tool wheel");
                self.note = tap->phase == 2 ? "the tool wheel did not open" : "the tool-wheel button cannot be touched";
                TapObject(*tap, &opener->GetGameObject());
                return Status::Running;
            }
            case 1: {  // the wheel closes itself at the click
                if (tap->phase == 2) {
                    st->step = 2;
                    return Status::Running;
                }
                // A closed wheel matters only before the touch; once the finger is down the wheel
                // may close under it, and the tap still has to be completed.
                if (!open && tap->phase == 0) return Status::Running;
                engine::Button* entry = WheelEntry(entryOp);
                if (!entry) {
                    self.note = "the tool wheel has no entry for " + entryOp;
                    return Status::Failed;
                }
                if (tap->phase == 0 && fingers.empty()) Say("choose " + entryOp);
                self.note = "the " + entryOp + " entry cannot be touched";
                if (TapObject(*tap, &entry->GetGameObject()) == Status::Done) st->step = 2;
                return Status::Running;
            }
            default:
                self.note = "the wheel did not hand out the " + entryOp + " tool";
                // Both are required: the wheel must be out of the way for later touches, and the
                // tool must really be in hand.
                return !open && ToolOut(entryOp) ? Status::Done : Status::Running;
        }
    };
    return a;
}

void AutoplayDriver::Wash(engine::Ref<game::CleanableObject> surface) { Push(MakeWash(std::move(surface))); }

// Holds the spray button and sweeps the water over the surface, always to the dirty spot nearest
// the last one, until the surface counts as clean. When the gauge runs dry the game puts the tool
// away for a refill; the finger comes off and the sweep goes on once the water controls are back.
AutoplayDriver::Action AutoplayDriver::MakeWash(engine::Ref<game::CleanableObject> surface) {
    struct State {
        // Index of the vertex being sprayed, or -1 while none is chosen.
        int vertex = -1;
        double vertexSince = 0;
        // Vertices given up for now, because they stayed dirty too long or could not be reached
        // from the nozzle.
        std::set<int> tried;
        int resets = 0;
        float bestDirt = 2;
        double progressAt = -1;
        glm::vec3 last{0.0f};
        bool haveLast = false;
        double waitSince = -1;  // since when the water controls are away
    };
    Action a;
    a.what = "sweep " + (surface ? surface->GetGameObject().Name() : std::string("?"));
    a.timeout = 120;
    a.key = planKey;
    auto st = std::make_shared<State>();
    a.update = [this, surface, st](Action& self) {
        game::CleanableObject* s = surface.Get();
        game::WaterSprayBtn* spray = view.spray.Get();
        auto letGo = [this] {
            if (sprayFinger) {
                EndFinger(sprayFinger);
                Say("release spray");
            }
            ReleaseLook();
        };
        // A surface that no longer exists is treated like a clean one.
        if (!s || s->isCleaned) {
            letGo();
            return Status::Done;
        }
        if (st->progressAt < 0) st->progressAt = now;
        if (!spray || !spray->GetGameObject().ActiveInHierarchy()) {
            // The water controls went away: an empty gauge sent the tool off for a refill (the
            // bucket brings it back), or the tool was put down.
            bool wasHolding = sprayFinger.has_value();
            // Clears sprayFinger, so whether it was down had to be noted before this call.
            letGo();
            if (wasHolding) Say("wait for the water");
            // Time without water does not count towards the wash stall.
            st->progressAt = now;
            // No bucket out means that no refill is under way and the tool was put down. This
            // action then ends as done and puts a tool choice and a new wash in its place, which
            // start with their own timeouts and without a failure being counted.
            if (!SprayToolOut() && !ToolOut("WaterBucket")) {
                // MakeChoose and MakeWash take their key from planKey, and insertFront does not go
                // through Push, so it has to be restored to this surface's key first.
                planKey = self.key;
                insertFront.push_back(MakeChoose("Broom"));
                insertFront.push_back(MakeWash(surface));
                return Status::Done;
            }
            if (st->waitSince < 0) st->waitSince = now;
            if (now - st->waitSince > 8.0) {
                self.note = "the water controls did not come back";
                return Status::Failed;
            }
            return Status::Running;
        }
        st->waitSince = -1;
        // A spray left on by its toggle keeps spraying without a finger; then only aim it.
        if (!sprayFinger && !spray->isButtonHeld) {
            // The spray finger has to be the interface's pointer, so nothing else may be down.
            if (!fingers.empty()) {
                // A lifted finger stays in the list until Feed has sent its end, so the spray
                // button is touched in a later frame, when the list is empty.
                ReleaseLook();
                return Status::Running;
            }
            if (!engine::UiQuery::IsReachable(spray->GetGameObject())) {
                self.note = "the spray button cannot be touched";
                return Status::Failed;
            }
            sprayFinger = AddFinger(engine::UiQuery::ScreenCenter(spray->GetGameObject()));
            Say("hold spray");
            // The stall clock restarts with the water, so that the time spent clearing the screen
            // is not held against the wash.
            st->progressAt = now;
            return Status::Running;
        }
        // The dirt has to fall by more than 0.002 to count as progress, which keeps tiny changes
        // from hiding a stall.
        if (s->remainingDirt < st->bestDirt - 0.002f) {
            st->bestDirt = s->remainingDirt;
            st->progressAt = now;
        } else if (now - st->progressAt > kWashStallSeconds) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "the dirt stopped going down at %.3f", static_cast<double>(s->remainingDirt));
            self.note = buf;
            return Status::Failed;
        }

        engine::Transform* nozzle = Nozzle();
        if (!nozzle) {
            self.note = "no water jet is out";
            return Status::Failed;
        }
        const auto& vertices = s->mesh->Vertices();
        const auto& colors = s->vertexColors;
        // Positions and colours are read with the same index, so only the part that both lists
        // cover is used.
        size_t count = std::min(vertices.size(), colors.size());
        engine::Transform& t = s->GetTransform();
        if (st->vertex >= 0) {
            auto v = static_cast<size_t>(st->vertex);
            // The red channel rises as a spot is washed. A clean spot is simply dropped, while one
            // that has taken too long goes into `tried` so that it is not picked again at once.
            if (v >= count || colors[v].r >= kCleanRed) {
                st->vertex = -1;
            } else if (now - st->vertexSince > kVertexSeconds) {
                st->tried.insert(st->vertex);
                st->vertex = -1;
            }
        }
        if (st->vertex < 0) {
            // The sweep continues from the last spot to keep the view's movements short. For the
            // first spot it starts from a point 2 m in front of the nozzle.
            glm::vec3 from = st->haveLast ? st->last : nozzle->Position() + nozzle->Forward() * 2.0f;
            // Each hidden candidate costs a full scan and a ray, so at most 64 rounds are made in
            // a frame. What was ruled out stays in `tried`, and the next frame carries on from
            // there.
            for (int guard = 0; guard < 64 && st->vertex < 0; ++guard) {
                int best = -1;
                float bestDistance = std::numeric_limits<float>::infinity();
                for (size_t i = 0; i < count; ++i) {
                    if (colors[i].r >= kCleanRed || st->tried.count(static_cast<int>(i))) continue;
                    float d = glm::distance(t.TransformPoint(vertices[i]), from);
                    if (d < bestDistance) {
                        bestDistance = d;
                        best = static_cast<int>(i);
                    }
                }
                if (best < 0) {
                    // With `tried` empty there is no dirty vertex at all although the surface does
                    // not count as clean, and another round would not help. Otherwise the list is
                    // cleared and everything gets another chance, three times at most.
                    if (st->tried.empty() || st->resets >= 3) {
                        self.note = "no dirty spot left that the water reaches";
                        return Status::Failed;
                    }
                    st->tried.clear();
                    ++st->resets;
                    continue;
                }
                glm::vec3 p = t.TransformPoint(vertices[static_cast<size_t>(best)]);
                // The ray starts at the nozzle and not at the eye, as it is the water that has to
                // get there.
                if (!Sees(nozzle->Position(), s->GetGameObject(), p, true)) {
                    st->tried.insert(best);
                    continue;
                }
                st->vertex = best;
                st->vertexSince = now;
            }
            if (st->vertex < 0) return Status::Running;
        }
        glm::vec3 p = t.TransformPoint(vertices[static_cast<size_t>(st->vertex)]);
        st->last = p;
        st->haveLast = true;
        // Passing the nozzle makes the turn bring the jet onto the spot, even where the jet does
        // not point exactly along the view.
        TurnToward(*nozzle, p);
        return Status::Running;
    };
    return a;
}

// Touches the middle of an interface element: down in one frame, up in the next, with nothing
// else on the screen so that the touch is the interface's pointer. Done the frame after.
AutoplayDriver::Status AutoplayDriver::TapObject(Tap& tap, engine::GameObject* target) {
    switch (tap.phase) {
        case 0: {
            // A missing target keeps the tap waiting; the timeout of the action that owns it ends
            // the wait.
            if (!target) return Status::Running;
            if (!fingers.empty()) {
                // A finger already down would keep the interface's pointer; lift the look finger.
                ReleaseLook();
                return Status::Running;
            }
            auto* button = target->GetComponent<engine::Button>();
            // For a button it is not enough to be uncovered: it also has to accept clicks, or the
            // touch would be spent without effect.
            bool ready = button ? engine::UiQuery::IsClickable(*button) : engine::UiQuery::IsReachable(*target);
            if (!ready) return Status::Running;
            tap.finger = AddFinger(engine::UiQuery::ScreenCenter(*target));
            tap.phase = 1;
            return Status::Running;
        }
        case 1: {
            std::optional<int> f = tap.finger;
            EndFinger(f);
            tap.phase = 2;
            return Status::Running;
        }
        default:
            return Status::Done;
    }
}

int AutoplayDriver::AddFinger(glm::vec2 position) {
    // Identifiers only count up, so a new finger is not mistaken for one that was just lifted.
    int id = nextFinger++;
    fingers.push_back({id, position, engine::TouchPhase::Began});
    return id;
}

void AutoplayDriver::EndFinger(std::optional<int>& finger) {
    if (!finger) return;
    // The finger is only marked here. Feed sends the end of the touch and then removes it, so for
    // the rest of this frame the list is not empty even though the caller's handle is.
    for (auto& f : fingers)
        if (f.id == *finger && f.phase != engine::TouchPhase::Ended) f.phase = engine::TouchPhase::Ended;
    finger.reset();
}

void AutoplayDriver::EndAllFingers() {
    for (auto& f : fingers) f.phase = engine::TouchPhase::Ended;
    lookFinger.reset();
    sprayFinger.reset();
}

void AutoplayDriver::ReleaseLook() { EndFinger(lookFinger); }

// The order keeps the phases right: the current ones are sent first, then ended fingers are
// dropped, and new or moved ones become stationary. The game thus sees each beginning and each end
// of a touch in exactly one frame.
void AutoplayDriver::Feed() {
    engine::InputState state;
    for (const auto& f : fingers) state.touches.push_back({f.id, f.position, f.phase});
    state.moveStick = moveStick;
    engine::Input::Feed(state);
    std::erase_if(fingers, [](const Finger& f) {
        return f.phase == engine::TouchPhase::Ended || f.phase == engine::TouchPhase::Canceled;
    });
    for (auto& f : fingers)
        if (f.phase == engine::TouchPhase::Began || f.phase == engine::TouchPhase::Moved) f.phase = engine::TouchPhase::Stationary;
}

// Drags the look finger so that the eye's forward axis swings towards the point, at most
// maxTurnPerFrame degrees a frame. A finger near the edge of the screen is lifted and put down
// again at the anchor, as a thumb would.
void AutoplayDriver::TurnToward(const engine::Transform& eye, const glm::vec3& point) {
    engine::FirstPersonController* walker = view.walker.Get();
    // The sensitivity is a divisor further down, and without a positive one no drag would turn the
    // view as wanted.
    if (!walker || walker->lookSensitivity <= 0) return;
    glm::vec3 want = point - eye.Position();
    if (glm::length(want) < 1e-4f) return;
    glm::vec2 have = Angles(eye.Forward()), need = Angles(want);
    glm::vec2 delta(Wrap180(need.x - have.x), need.y - have.y);
    float biggest = std::max(std::abs(delta.x), std::abs(delta.y));
    // Both axes are scaled by the same factor, so the view moves straight towards the point: with
    // a limit of 6, a delta of (30, 10) becomes (6, 2).
    if (biggest > options.maxTurnPerFrame) delta *= options.maxTurnPerFrame / biggest;
    // Dividing by the sensitivity turns degrees into a drag on the screen. The vertical part
    // changes sign because pitch counts positive downwards.
    glm::vec2 drag(delta.x / walker->lookSensitivity, -delta.y / walker->lookSensitivity);

    // A look finger goes down only beside the spray finger or on an empty screen, so that it does
    // not join a finger that is still being lifted.
    if (!lookFinger) {
        // A new finger goes down first; the drag starts with the next frame.
        if (sprayFinger || fingers.empty()) lookFinger = AddFinger(LookAnchor());
        return;
    }
    Finger* f = nullptr;
    for (auto& g : fingers)
        if (g.id == *lookFinger) f = &g;
    // A finger put down this frame has to be sent as begun first; moving it now would overwrite
    // that phase and the game would miss the start of the touch.
    if (!f || f->phase == engine::TouchPhase::Began) return;
    glm::vec2 screen = engine::Input::ScreenSize();
    glm::vec2 next = f->position + drag;
    // Keeps the drag to the right of the place where the controller's look area starts, with a
    // margin: for a start at 0.5 on a screen 1000 wide the limit is 550.
    float left = std::max(0.35f, walker->touchLookStart + 0.05f) * screen.x;
    // The finger is lifted before it would leave the area, and this frame's drag is dropped; a
    // later call sets a new finger down at the anchor.
    if (next.x < left || next.x > 0.97f * screen.x || next.y < 0.04f * screen.y || next.y > 0.96f * screen.y) {
        ReleaseLook();
        return;
    }
    if (drag != glm::vec2(0.0f)) {
        f->position = next;
        f->phase = engine::TouchPhase::Moved;
    }
}

// Takes the first candidate with no interface element on it, since a touch that begins on a button
// would press it instead of turning the view. If all are covered, the first one is used anyway.
glm::vec2 AutoplayDriver::LookAnchor() {
    glm::vec2 screen = engine::Input::ScreenSize();
    const glm::vec2 candidates[] = {{0.66f, 0.5f}, {0.66f, 0.7f}, {0.66f, 0.3f}, {0.55f, 0.5f}, {0.8f, 0.8f}, {0.5f, 0.85f}};
    for (glm::vec2 c : candidates) {
        glm::vec2 p = c * screen;
        if (!engine::UiQuery::TopmostAt(p)) return p;
    }
    return candidates[0] * screen;
}

int AutoplayDriver::NavigationMask() const {
    // The held object and the player's own layer are left out; otherwise rays and capsules that
    // start at the player would be stopped by what is carried or by the player.
    int mask = engine::Layers::DefaultRaycastMask & ~engine::Layers::Bit(game::LayerUtility::HeldLayer);
    if (view.walker) mask &= ~engine::Layers::Bit(view.walker->GetGameObject().Layer());
    return mask;
}

// The walking direction: straight on when the player's capsule fits, else the nearest turn that does.
glm::vec3 AutoplayDriver::Steer(const glm::vec3& from, const glm::vec3& direction, float length) const {
    // Alternates between the two sides with growing angles, so the first that fits is the smallest
    // detour.
    const float turns[] = {0, 25, -25, 50, -50, 75, -75, 100, -100};
    for (float turn : turns) {
        glm::vec3 dir = RotateY(direction, turn);
        engine::RaycastHit hit;
        // The capsule's lower end is 0.65 - 0.3 = 0.35 m above the feet, so low steps do not count
        // as obstacles; its top is at 1.8 m.
        if (!engine::Physics::CapsuleCast(from + glm::vec3(0, 0.65f, 0), from + glm::vec3(0, 1.5f, 0), 0.3f, dir, hit, length,
                                          NavigationMask(), engine::QueryTriggerInteraction::Ignore))
            return dir;
    }
    // When no turn fits, the player keeps pushing straight on and the stall test in Walk takes
    // over.
    return direction;
}

// Nothing taller than a step stands where the player's capsule would be, and there is ground.
bool AutoplayDriver::StandsFree(const glm::vec3& feet) const { return RouteFinder(NavigationMask()).StandsFree(feet); }

// The first thing a ray from the eye towards the point meets is the object. The gaze sees trigger
// volumes as the physics settings say; water passes through them.
bool AutoplayDriver::Sees(const glm::vec3& eye, const engine::GameObject& object, const glm::vec3& point,
                          bool throughTriggers) const {
    glm::vec3 d = point - eye;
    float length = glm::length(d);
    // An eye practically at the point counts as seeing it, which also avoids dividing by a length
    // near zero.
    if (length < 1e-3f) return true;
    engine::RaycastHit hit;
    auto triggers = throughTriggers ? engine::QueryTriggerInteraction::Ignore : engine::QueryTriggerInteraction::UseGlobal;
    // The ray goes 0.3 m past the point so that a surface lying exactly on it or just behind is
    // still met. Meeting nothing counts as not seen.
    if (!engine::Physics::Raycast(eye, d / length, hit, length + 0.3f, NavigationMask(), triggers)) return false;
    return hit.collider && &hit.collider->GetGameObject() == &object;
}

// The loading overlay covers the screen (shown, or still taking the touches).
bool AutoplayDriver::OverlayUp() const {
    auto* overlay = engine::FindObjectOfType<game::LoadingScript>();
    if (!overlay) return false;
    auto* group = overlay->GetGameObject().GetComponent<engine::CanvasGroup>();
    // An overlay that has faded out completely but still blocks raycasts would swallow every
    // touch, so it counts as up.
    return group && (group->alpha > 0.0f || group->blocksRaycasts);
}

// Null stands for a level without the car round it. Report and Plan use this to decide whether the
// final objective ends the play.
game::Level1* AutoplayDriver::Intro() const {
    for (game::Level1* intro : engine::FindObjectsOfType<game::Level1>(false))
        if (intro->IsActiveAndEnabled()) return intro;
    return nullptr;
}

game::CarEnterHandler* AutoplayDriver::Seat() const {
    game::Level1* intro = Intro();
    return intro ? intro->carEnterHandler.Get() : nullptr;
}

engine::Camera* AutoplayDriver::Eye() const {
    game::RaycastHandler* gaze = view.gaze.Get();
    return gaze ? gaze->playerCamera.Get() : nullptr;
}

float AutoplayDriver::EyeHeight() const {
    engine::Camera* eye = Eye();
    // Falls back to 1.6 m while there is no camera or walker to measure; otherwise the height is
    // taken from where the camera is now.
    if (!eye || !view.walker) return 1.6f;
    return eye->GetTransform().Position().y - view.walker->GetTransform().Position().y;
}

std::optional<glm::vec3> AutoplayDriver::AimPoint(engine::Component& target) const {
    auto* c = target.GetGameObject().GetComponent<engine::Collider>();
    // Without an enabled collider a ray cannot find the object, so there is no point worth aiming
    // at.
    if (!c || !c->IsActiveAndEnabled()) return std::nullopt;
    engine::Bounds b = c->GetBounds();
    // A box of zero size says nothing about where the object is, so its own position is used
    // instead.
    if (b.size == glm::vec3(0.0f)) return target.GetTransform().Position();
    return b.center;
}

bool AutoplayDriver::Gazing(engine::Component& target) const {
    game::RaycastHandler* gaze = view.gaze.Get();
    if (!gaze) return false;
    auto* interactable = target.GetGameObject().GetComponent<game::SimpleInteractableObj>();
    // The gaze keeps its find as an IInteractable, so the component is cast to that base before
    // the two pointers are compared.
    return interactable && gaze->interactableObject.Get() == static_cast<game::IInteractable*>(interactable);
}

// Takes the operation names that the tool wheel's entries call; an unknown name gives false.
bool AutoplayDriver::ToolOut(const std::string& entryOp) const {
    game::PlayerController* pc = view.player.Get();
    if (!pc) return false;
    if (entryOp == "Dustbin") return pc->myDustbin && pc->myDustbin->isPickedUp && Active(pc->myDustbin.Get());
    // The wheel's "Broom" operation hands out the object held in myMop.
    if (entryOp == "Broom") return Active(pc->myMop.Get());
    if (entryOp == "Sponge") return Active(pc->mySponge.Get());
    if (entryOp == "WaterBucket") return Active(pc->myWaterBucket.Get());
    if (entryOp == "SimpleHand")
        return !ToolOut("Dustbin") && !ToolOut("Broom") && !ToolOut("Sponge") && !ToolOut("WaterBucket");
    return false;
}

bool AutoplayDriver::SprayToolOut() const {
    // The tool alone is not enough: the spray button must be showing as well, because it is what
    // gets pressed.
    return (ToolOut("Broom") || ToolOut("Sponge")) && view.spray && view.spray->GetGameObject().ActiveInHierarchy();
}

engine::Button* AutoplayDriver::WheelOpener() const {
    game::RadialMenu* wheel = view.wheel.Get();
    if (!wheel) return nullptr;
    // The opener is the button whose click switches the wheel's object: for a wheel named "Wheel"
    // the binding reads "Wheel.SetActive". The whole text is compared, not just its end.
    std::string call = wheel->GetGameObject().Name() + ".SetActive";
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>(false))
        for (const auto& p : b->onClick.persistent)
            if (p.description == call) return b;
    return nullptr;
}

engine::Button* AutoplayDriver::WheelEntry(const std::string& entryOp) const {
    game::RadialMenu* wheel = view.wheel.Get();
    if (!wheel) return nullptr;
    for (auto& b : wheel->radialButtons)
        if (b && BindsOp(b->onClick, entryOp)) return b.Get();
    return nullptr;
}

// Takes the first active particle system from the two lists in turn. When none is running the
// camera stands in, so the sweep can still aim; the result is null only without a camera.
engine::Transform* AutoplayDriver::Nozzle() const {
    game::WaterSprayBtn* spray = view.spray.Get();
    if (spray)
        for (auto* list : {&spray->waterParticles, &spray->waterParticles1})
            for (auto& ps : *list)
                if (ps && ps->GetGameObject().ActiveInHierarchy()) return &ps->GetTransform();
    engine::Camera* eye = Eye();
    return eye ? &eye->GetTransform() : nullptr;
}

}  // namespace app
