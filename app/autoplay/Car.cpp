/*
 * Queues the steps that seat the player in the car, drive it to the crime scene and, once every
 * task is done, wait for the level-complete panel. PlanCar picks the stage from two facts, whether
 * the player sits in the car and whether the task system exists, and hands the work to
 * PlanBoarding or PlanDrive. The steps run on later frames, so their callbacks hold engine::Ref
 * handles and test them again before use. A note written to queue.back() belongs to the wait
 * queued just before it, so nothing may be queued between the two.
 */
#include "app/autoplay/AutoplayDriver.h"

// The car: boarding it, driving it to the crime scene and back in at the end.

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

// The level's intro: into the car, then drive it to the crime scene; back in the car at the end
// the level-complete panel is awaited.
bool AutoplayDriver::PlanCar() {
    if (!Intro()) return false;
    game::CarEnterHandler* seat = Seat();
    game::TaskSystemHandler* tasks = game::TaskSystemHandler::Instance.Get();
    if (seat && seat->isInCar) {
        planKey = "drive";
        // Being seated means either the drive out or the return at the end, and only the finished
        // tasks tell them apart. This test has to come before PlanDrive, or the return would be
        // planned as another drive.
        if (tasks && tasks->areAllTasksDone) {
            WaitFor("wait for the level-complete panel", [this] { return view.hud && Active(view.hud->levelCompletePanel); }, 3);
            queue.back().note = "back in the car with every task done, but the level-complete panel did not show";
            return true;
        }
        PlanDrive();
        return true;
    }
    // On foot with a task system present, the job is under way, so the car plan declines and
    // queues nothing.
    if (tasks) return false;
    planKey = "car";
    PlanBoarding("walk to the car");
    return true;
}

// Queues walk, press and wait in that order. With no usable trigger yet, it queues only a wait, so
// the walk needs another call once that wait is over.
void AutoplayDriver::PlanBoarding(const std::string& label) {
    game::CarEnterHandler* seat = Seat();
    if (!seat) {
        Fail("the level's intro has no car to get into");
        return;
    }
    glm::vec3 at = view.walker->GetTransform().Position();
    auto way = [at]() {
        // The collider is part of the condition because the goal below reads its bounds without a
        // null check.
        return Nearest<game::TriggerEnterExit>(at, [](game::TriggerEnterExit& t) {
            return t.IsActiveAndEnabled() && ArmsEnter(t) && t.GetGameObject().GetComponent<engine::Collider>();
        });
    };
    game::TriggerEnterExit* trigger = way();
    if (!trigger) {
        WaitFor("wait for a way into the car", [way] { return way() != nullptr; }, 5);
        queue.back().note = "no way into the car is switched on";
        return;
    }
    glm::vec3 goal = trigger->GetGameObject().GetComponent<engine::Collider>()->GetBounds().center;
    // The trigger's centre may lie above or below the ground, so the goal takes the walker's own
    // height.
    goal.y = at.y;
    engine::Ref<engine::Button> enter = seat->enterCar;
    engine::Ref<game::CarEnterHandler> seatRef(seat);
    glm::vec3 car = seat->GetTransform().Position() + glm::vec3(0, 1.0f, 0);
    // The walk ends within 0.3 m of the goal or as soon as the Enter button shows, whichever comes
    // first, while the view is aimed 1 m above the car's origin.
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
        double bestAt = 0;
    };
    engine::Ref<game::CarEnterHandler> seatRef(seat);
    engine::Ref<engine::VehicleController> carRef(car);
    engine::Ref<game::CarExitHandler> exitRef(exit);
    // Shared ownership keeps the progress record alive after this function returns and common to
    // every copy of the callback.
    auto st = std::make_shared<State>();
    Action a;
    a.what = "drive to the crime scene";
    a.timeout = 90;
    a.key = planKey;
    a.update = [this, seatRef, carRef, exitRef, st](Action& self) {
        // Tested before the trigger below: a trigger that has let the player out may be switched
        // off as well, and that must count as arrival, not as a lost trigger.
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
        // Progress counts only in gains of more than 0.3 m on the best distance: after 20.0 m,
        // 19.8 m changes nothing but 19.6 m restarts the six seconds. The infinite start value
        // makes the first frame always count, so bestAt is set before it is compared.
        if (dist < st->best - 0.3f) {
            st->best = dist;
            st->bestAt = now;
        } else if (now - st->bestAt > 6.0) {
            self.note = "the car got no nearer, " + Metres(dist) + " short";
            return Status::Failed;
        }
        glm::vec3 forward = Flat(body.Forward());
        // The length checks keep Angles from normalising a zero vector. Wrap180 picks the shorter
        // way round: a target at -170 degrees seen from a heading of 170 gives 20, not -340.
        float turn = dist > 1e-3f && glm::length(forward) > 1e-4f ? Wrap180(Angles(d).x - Angles(forward).x) : 0.0f;
        // Steering is proportional up to 25 degrees and full beyond: 10 degrees off gives 0.4.
        float steer = std::clamp(turn / 25.0f, -1.0f, 1.0f);
        // Fast on the open road, slow into the trigger and round sharp bends.
        float want = std::clamp(0.5f * dist, 3.0f, 12.0f);
        // The wanted speed is half the distance, held between 3 and 12, so 10 m gives 5. A sharp
        // bend only lowers it: at 30 m and 60 degrees off, 12 becomes 4, while 3.5 at 7 m stays.
        if (std::abs(turn) > 45.0f) want = std::min(want, 4.0f);
        // The throttle follows the speed error and goes negative to slow down: wanting 5 at a
        // speed of 6.5 gives -0.5.
        float throttle = std::clamp((want - carRef->ForwardSpeed()) / 3.0f, -1.0f, 1.0f);
        moveStick = glm::vec2(steer, throttle);
        return Status::Running;
    };
    Push(std::move(a));
    // Without this wait, PlanCar could find the player on foot with no task system and plan
    // boarding the car again.
    WaitFor("wait for the tasks", [] { return static_cast<bool>(game::TaskSystemHandler::Instance); }, 3);
    queue.back().note = "out of the car, but the task system did not start";
    WaitFor("wait for the car to be parked", [exitRef] { return !exitRef || !exitRef->GetGameObject().ActiveInHierarchy(); }, 4);
    queue.back().note = "the exit trigger did not park the car";
}

}  // namespace app
