/*
 * Plays the game without a person, one BeforeFrame call per frame. Each call takes the time, looks
 * at the scene, logs what changed, asks for a plan if the queue is empty, advances the front
 * action and ends with Feed. Plans push actions stamped with planKey, under which failures are
 * counted; a failed action drops the whole queue, so the next plan starts from the scene as it
 * then stands. Fail and Finish end the run with exit code 3 or 0, after which BeforeFrame does
 * nothing.
 */
#include "app/autoplay/AutoplayDriver.h"

// The driver's frame: what it sees, what it reports, which plan runs next, and the queue of
// steps with their bounds and retries.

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

AutoplayDriver::AutoplayDriver(engine::Runtime& rt, std::FILE* o) : AutoplayDriver(rt, Options{}, o) {}

AutoplayDriver::AutoplayDriver(engine::Runtime& rt, Options opts, std::FILE* o) : runtime(rt), options(opts), out(o) {
    // A phone: the interface and the tool wheel read touches, not the mouse.
    engine::Input::SetMobilePlatform(true);
}

AutoplayDriver::~AutoplayDriver() = default;

void AutoplayDriver::Say(const std::string& line) {
    std::fprintf(out, "%s\n", line.c_str());
    // Flushed line by line, so that a reader of a pipe or log file sees progress at once and an
    // aborted run keeps its last lines.
    std::fflush(out);
}

void AutoplayDriver::Fail(const std::string& why) {
    Say("stuck: " + why);
    EndAllFingers();
    finished = true;
    exitCode = 3;
}

void AutoplayDriver::BeforeFrame() {
    if (finished) return;
    now = runtime.realTime;
    // The stick is centred every frame, so an action that walks has to set it again in each
    // update.
    moveStick = {0, 0};
    WatchStartUp();
    Observe();
    Report();
    // Report may have ended the run on seeing the final objective; Feed still runs once after the
    // fingers are ended.
    if (finished) {
        Feed();
        return;
    }
    // During a hold the front action is not updated, and HoldForAds shifts its start time so that
    // its timeout stands still. The overall limit below is not tested meanwhile, but the held time
    // counts towards it afterwards, because `now` is real time.
    if (HoldForAds()) {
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
    // Plan may have failed the run, or pushed nothing because the scene is expected to move on by
    // itself.
    if (!finished && !queue.empty()) {
        Action& a = queue.front();
        // A negative start marks an action that has not begun. Its clock starts at its first
        // update, so time spent queued behind others does not count against its timeout.
        if (a.started < 0) {
            a.started = now;
            if (!a.quiet) Say(a.what);
        }
        Status status = a.update(a);
        // Tested after the update, so an action that completes in the very frame its time runs out
        // still counts as done.
        if (status == Status::Running && now - a.started > a.timeout) {
            status = Status::Failed;
            if (a.note.empty()) a.note = "no progress for " + Seconds(a.timeout);
        }
        if (status == Status::Done) {
            queue.pop_front();
            // Follow-up actions go ahead of the rest of the queue. Each push_front puts its action
            // before the last one, so going backwards keeps their order: A, B inserted before C
            // gives A, B, C.
            for (auto it = insertFront.rbegin(); it != insertFront.rend(); ++it) queue.push_front(std::move(*it));
            insertFront.clear();
        } else if (status == Status::Failed) {
            std::string why = a.what + ": " + a.note;
            // Counted by plan key rather than by action, so failures add up across replanning
            // until the scene changes.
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
    // A new scene makes the cached view, the queued actions and the failure counts meaningless, so
    // they are all dropped before anything below uses them. The next Plan then starts from
    // nothing.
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
    // Each reference still empty is searched for again every frame, so an object that appears some
    // time after the scene became active is picked up.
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
            // The text lists may be shorter than the list of parents or have empty slots; such a
            // text counts as empty and the row is still listed.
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
    // Returning here leaves lastObjective as it was, so plans can still compare with the last
    // objective shown after its panel has gone.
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
    // The order is the priority: the first planner to return true ends the search, and the later
    // ones are not asked in this frame.
    if (PlanTestingAds() || PlanAds() || PlanLeaveAndReturn() || PlanLoading() || PlanMenu() || PlanMail() ||
        PlanLevelComplete())
        return;
    if (!view.player || !view.walker || !view.gaze || !view.hud) {
        // The kit's first scene and the splash move on by themselves.
        if (now - sceneSince > options.idleSeconds) {
            std::string missing = !view.player ? "PlayerController" : !view.walker ? "FirstPersonController"
                                  : !view.gaze ? "RaycastHandler" : "UIHandler";
            Fail("the scene " + runtime.ActiveScene().name + " offers nothing to do (it has no " + missing +
                 " to play with)");
        }
        return;
    }
    if (!Eye()) {
        Fail("the gaze has no camera");
        return;
    }
    if (PlanPanel() || PlanCar()) return;
    // Clears a key that PlanPanel or PlanCar may have set before declining, so failures of the
    // next plan are not counted under it.
    planKey.clear();
    if (PlanBody() || PlanObject() || PlanTrash() || PlanCleaning()) return;
    if (Intro() && lastObjective == FinalObjective) {
        planKey = "car";
        PlanBoarding("walk back to the car");
        return;
    }
    planKey = "objective";
    WaitFor("wait for the objective \"" + std::string(FinalObjective) + "\"", [this] { return lastObjective == FinalObjective; }, 5);
    // The note is filled in ahead of time because BeforeFrame writes its general "no progress"
    // text only into an empty one; if the 5 seconds run out, this reason is reported.
    queue.back().note = "every task object is finished but the objective did not show";
}

void AutoplayDriver::Push(Action a) {
    // Replaces whatever key the action carried, so a planner has to set planKey before it pushes.
    a.key = planKey;
    queue.push_back(std::move(a));
}

AutoplayDriver::Action AutoplayDriver::MakePress(const std::string& label, std::function<engine::GameObject*()> target) {
    Action a;
    a.what = label;
    a.timeout = 4;
    a.key = planKey;
    // A tap takes several frames, so its progress is kept outside the lambda, and copies of the
    // std::function share it. Each MakePress call starts a fresh tap.
    auto tap = std::make_shared<Tap>();
    a.update = [this, target, tap](Action& self) {
        // The target is looked up again in every update, since the button may appear late or go
        // away; the note follows along, so a timeout reports the latest cause.
        engine::GameObject* o = target();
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
    // The label of a wait is not logged when it starts, but it still appears in failure messages.
    // PlanAds switches this off for its look at the menu.
    a.quiet = true;
    a.timeout = timeout;
    a.key = planKey;
    // The condition is first tested in the frame the wait starts, so one that already holds costs
    // a single frame.
    a.update = [done](Action&) { return done() ? Status::Done : Status::Running; };
    return a;
}

void AutoplayDriver::WaitFor(const std::string& label, std::function<bool()> done, double timeout) {
    Push(MakeWait(label, std::move(done), timeout));
}

}  // namespace app
