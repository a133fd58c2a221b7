/*
 * Plays a job's opening from the mail screen to the finished level through touches, keys and stick
 * input, and checks the car's enter button, exit trigger and mode switch in detail. One JSON text
 * describes the road; helper functions patch it into variants, and each test loads the variant it
 * needs. The fixture wraps input in steps such as looking, walking and driving, each of which runs
 * frames until a condition holds or time runs out. Later steps build on where the earlier ones
 * left the player and the car, so their order within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/world/FirstPersonController.h"
#include "engine/world/Rigidbody.h"
#include "engine/world/VehicleController.h"
#include "game/CarControlHandler.h"
#include "game/CarEnterHandler.h"
#include "game/DeadBody.h"
#include "game/DeadBodyDrop.h"
#include "game/PlayerController.h"
#include "game/SimpleObjectPicker.h"
#include "game/TaskSystemHandler.h"
#include "game/UIHandler.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

using flowtest::Json;

// The road of one job: the mail screen with one message, the job's level object from its
// template (car at the origin facing +z, the crime scene 40 m ahead), the player from its
// template 7 m behind the start zone, the HUD, and a task system whose only task is one lamp
// to put back on its spot near the parking place.
constexpr const char* kRoadScene = R"({"objects": [
  {"template": "SoundManager"},
  {"name": "Ground", "position": [0, -0.5, 20], "scale": [60, 1, 100], "components": [{"type": "BoxCollider"}]},
  {"template": "Player", "id": "player", "position": [-2.7, 0, -7]},
  {"template": "HUD", "id": "hud"},
  {"template": "MailScreen", "id": "mail", "set": {"": {"ClientMessagesHandler": {
     "levels": ["job"],
     "clientMessages": [{"clientName": "Ada Byrne", "clientMajboori": "A spill", "clientMessage": "Tidy the lamp.", "bodyCount": 0, "missionPayment": 300}]}}}},
  {"template": "LevelIntro", "id": "job", "active": false, "set": {
     "": {"Level1": {"taskHandlerObj": "tasks"}, "CarControlHandler": {"playerThings": ["player", "hud/controls"]}},
     "seat": {"CarEnterHandler": {"playerTransform": "player"}},
     "arrival": {"position": [0, 0, 40]}}},
  {"id": "tasks", "name": "Tasks", "active": false, "components": [
     {"type": "TaskSystemHandler", "mLevel": 0, "carEnter": "job/carEnter", "taskSystemUIHandler": "hud/tasks",
      "clientMessagesHandler": "mail", "cleaningTaskHandler": "tasks", "pickableTaskHandler": "tasks",
      "deadbodyTaskHandler": "tasks", "trashTaskHandler": "tasks"},
     {"type": "CleaningTaskHandler"}, {"type": "PickableTaskHandler", "simpleObjectsPicker": ["lamp"]},
     {"type": "DeadbodyTaskHandler"}, {"type": "TrashTaskHandler"}]},
  {"template": "MisplacedObject", "id": "lamp", "name": "Lamp", "position": [-5, 0.5, 34],
   "set": {"": {"Rigidbody": {"useGravity": false}, "SimpleObjectPicker": {"myType": "lamp", "myDroper": "lampSpot"}}}},
  {"template": "ObjectSpot", "id": "lampSpot", "name": "LampSpot", "position": [-5, 0.5, 37],
   "set": {"": {"SimpleObjectDroper": {"myType": "lamp"}}}}
]})";

// Adds movement helpers and short lookups for the level's main objects. Input is fed through the
// engine, not set on the controllers, so a step works only if the game really reacts to it.
class LevelIntroTest : public flowtest::FlowFixture {
protected:
    // The settings cars share outlive the test; the level's start wrote the platform into them.
    ~LevelIntroTest() override { engine::VehicleSettings::Shared()->mobileController = false; }

    // "Level" is the job's object, inactive in kRoadScene, so the check asks only whether it
    // exists. A failure leaves Load but not the test that called it.
    void Load(const std::string& scene) {
        LoadSceneText(scene);
        ASSERT_NE(Obj("Level"), nullptr) << "scene refused:\n" << [&] {
            std::string all;
            for (auto& t : log->Texts()) all += t + "\n";
            return all;
        }();
        Frames(1);
    }
    // Returns an empty string while the panel is hidden, so text left over in a hidden panel is
    // not taken for a current objective.
    std::string Objective() { return Active("ObjectivePanel") ? Get<engine::Text>("ObjectiveText")->text : ""; }
    game::CarEnterHandler* Seat() { return Get<game::CarEnterHandler>("DriverSeat"); }
    engine::VehicleController* Car() { return Get<engine::VehicleController>("Car"); }
    engine::FirstPersonController* Walker() { return Get<engine::FirstPersonController>("Player"); }
    // The object must exist, as the lookup is dereferenced unchecked.
    glm::vec3 At(const std::string& name) { return Obj(name)->GetTransform().Position(); }

    // Holds the input for frames until done() or `seconds` have passed; then lets go.
    bool Hold(const engine::InputState& input, const std::function<bool()>& done, double seconds) {
        // Fed once and left in place for all frames of the wait. The result is taken before the
        // releasing frame, so it tells whether the condition held while the input was still down.
        engine::Input::Feed(input);
        bool reached = RunUntil(done, seconds);
        engine::Input::Feed({});
        Frames(1);
        return reached;
    }
    // Turns the view onto a point with one frame of pointer drag, as a finger on glass would.
    void LookAt(const glm::vec3& point) {
        engine::InputState drag;
        drag.mouseHeld = true;
        drag.mousePosition = {960, 700};
        // The controller itself works out the drag that brings the point into view, so tests need
        // not know its sensitivity.
        drag.mouseDelta = Walker()->DragToLookAt(point);
        engine::Input::Feed(drag);
        Frames(1);
        engine::Input::Feed({});
        Frames(1);
    }
    // Walks where the player faces, without steering, so callers aim first with LookAt or rely on
    // the starting direction.
    bool WalkUntil(const std::function<bool()>& done, double seconds) {
        engine::InputState walk;
        walk.keys = {"w"};
        return Hold(walk, done, seconds);
    }
    // Stick fully forward with no steering. That is enough because the car starts at the origin
    // facing +z and the crime scene lies straight ahead at z 40.
    bool DriveUntil(const std::function<bool()>& done, double seconds) {
        engine::InputState drive;
        drive.moveStick = {0, 1};
        return Hold(drive, done, seconds);
    }
    // Faces a point on the ground and walks until the player stands within 0.3 m of it.
    bool WalkTo(glm::vec3 point) {
        // Aims at the camera's own height, which keeps the view level instead of tilting it to the
        // ground.
        LookAt({point.x, At("PlayerCamera").y, point.z});
        // Height is ignored. Offsets of 0.2 and 0.2 give about 0.28 and count as near; 0.25 and
        // 0.25 give about 0.35 and do not.
        auto near = [&] {
            glm::vec3 d = At("Player") - point;
            return std::hypot(d.x, d.z) < 0.3f;
        };
        return WalkUntil(near, 30);
    }
};

// Runs the whole job once in order: mail, walk to the car, drive, automatic exit, the one task,
// and back into the car. Steps that later ones depend on use ASSERT, so the test stops there
// instead of piling up follow-on failures.
TEST_F(LevelIntroTest, FromTheMailToTheCarToTheCrimeSceneAndBackIntoTheCarCompletesTheLevel) {
    Load(kRoadScene);
    Tap("OKButton");
    Frames(1);
    EXPECT_EQ(Objective(), "Go to your car.");
    EXPECT_TRUE(Active("Car"));
    EXPECT_FALSE(Active("EnterCarButton"));
    EXPECT_TRUE(Car()->CurrentSettings()->mobileController) << "a phone drives the car with the on-screen stick";

    ASSERT_TRUE(WalkUntil([&] { return Active("EnterCarButton"); }, 5)) << "no Enter button beside the car";
    Tap("EnterCarButton");
    EXPECT_TRUE(Seat()->isInCar);
    EXPECT_TRUE(Car()->IsEngineRunning());
    EXPECT_FALSE(Active("Player"));
    EXPECT_TRUE(Active("CarCamera"));
    EXPECT_FALSE(Active("Controls")) << "the HUD's on-foot controls are away";
    EXPECT_FALSE(Active("EnterCarButton"));
    // The mode switch is checked right after the tap; the objective text gets one more frame.
    Frames(1);
    EXPECT_EQ(Objective(), "Go to crime scene.");
    EXPECT_FALSE(Active("Tasks"));

    const std::string tasksText = "You can see your tasks on your screen, go and complete them.";
    ASSERT_TRUE(DriveUntil([&] { return Objective() == tasksText; }, 15)) << "never taken out at the crime scene";
    EXPECT_FALSE(Seat()->isInCar);
    EXPECT_FALSE(Car()->IsEngineRunning());
    EXPECT_TRUE(Active("Player"));
    EXPECT_FALSE(Active("CarCamera"));
    // Entering hangs the player under the driver's seat, as the last check of this test shows.
    // Getting out must undo that, or the player would still move with the car.
    EXPECT_EQ(Obj("Player")->GetTransform().Parent(), nullptr);
    EXPECT_GT(At("Player").z, 30.0f) << "the player gets out at the crime scene";
    EXPECT_TRUE(Active("Tasks"));
    EXPECT_EQ(Get<engine::Text>("Description0")->text, "Place the misplaced objects to their correct positions.");

    // Parking takes about 2 seconds, as the exit trigger test measures, so 3 leaves some room.
    ASSERT_TRUE(RunUntil([&] { return !Active("CarExitTrigger"); }, 3)) << "the car is parked and the trigger goes";
    EXPECT_NEAR(At("Car").x, 0.0f, 0.3f);
    EXPECT_NEAR(At("Car").z, 40.0f, 0.3f);

    // Aims a little above the lamp's origin: the lamp sits at y 0.5, so the view goes to y 0.75.
    LookAt(At("Lamp") + glm::vec3(0, 0.25f, 0));
    ASSERT_TRUE(Active("HandButton")) << "the lamp is not offered";
    Tap("HandButton");
    // Lets the pick-up play out before the view turns to the spot.
    Step(0.6);
    LookAt(At("LampSpot") + glm::vec3(0, 0.25f, 0));
    ASSERT_TRUE(Active("PlaceButton")) << "the spot is not offered";
    Tap("PlaceButton");
    Step(0.6);
    // The lamp is the only task, so placing it finishes them all: the objective changes and the
    // way back into the car opens, but the level is not complete until the player gets in.
    EXPECT_EQ(Objective(), "Go Back to your car.");
    ASSERT_TRUE(Active("CarEnter"));
    EXPECT_FALSE(Active("LevelCompletePanel"));

    LookAt(At("CarEnter") + glm::vec3(0, 1.6f, 0));
    ASSERT_TRUE(WalkUntil([&] { return Active("EnterCarButton"); }, 6)) << "no Enter button at the parked car";
    Tap("EnterCarButton");
    EXPECT_TRUE(Seat()->isInCar);
    EXPECT_TRUE(Active("LevelCompletePanel"));
    EXPECT_EQ(Obj("Player")->GetTransform().Parent(), &Obj("DriverSeat")->GetTransform());
}

// The road with a body and its drop zone beside the lamp, and the lamp's spot within reach of
// one standing place (-2.7, 35) near both.
Json RoadWithBodyScene() {
    // Patches a fresh copy of the road by object id. Objects without an id, such as the ground,
    // read as an empty string and stay as they are.
    Json scene = Json::parse(kRoadScene);
    for (auto& o : scene["objects"]) {
        const std::string id = o.value("id", "");
        if (id == "player") o["set"] = {{"", {{"PlayerController", {{"deadBodyFinals", Json::array({"zone"})}}}}}};
        // Brings the spot from about 3.05 m to about 2.06 m from the standing place, so the player
        // can pick up and place without walking.
        if (id == "lampSpot") o["position"] = Json::array({-4.5, 0.5, 36});
        // Index 3 is the DeadbodyTaskHandler, after the task system, cleaning and pickable
        // handlers. Reordering the components in kRoadScene would put the list on the wrong one.
        if (id == "tasks") o["components"][3]["deadBodies"] = Json::array({"body"});
    }
    scene["objects"].push_back({{"template", "DeadBody"}, {"id", "body"}, {"name", "Body"}, {"position", {-1.2, 0, 36.5}}});
    scene["objects"].push_back({{"template", "BodyDropZone"}, {"id", "zone"}, {"name", "Zone"}, {"position", {-1.0, 0, 33}}});
    return scene;
}

// Placing must be refused while no task system is running, and the same objects must be placeable
// once it is. The lamp and body are picked up before the tasks start, carried through the drive,
// and placed afterwards to finish the job.
TEST_F(LevelIntroTest, WhatIsCarriedToTheCrimeSceneOnFootWaitsInHandUntilTheTasksStartAndThenFinishesTheJob) {
    Load(RoadWithBodyScene().dump());
    Tap("OKButton");
    Frames(1);
    // Seen from here the lamp, its spot, the body and the zone are all within about 2.7 m.
    const glm::vec3 standing{-2.7f, 0, 35};
    ASSERT_TRUE(WalkTo(standing)) << "the crime scene is not reached on foot";
    ASSERT_FALSE(Active("Tasks"));
    // These pointers are used until the end of the test, which works because no other scene is
    // loaded in between.
    auto* lamp = Get<game::SimpleObjectPicker>("Lamp");
    auto* body = Get<game::DeadBody>("Body");
    auto* zone = Get<game::DeadBodyDrop>("Zone");

    LookAt(At("Lamp") + glm::vec3(0, 0.25f, 0));
    ASSERT_TRUE(Active("HandButton")) << "the lamp is not offered";
    Tap("HandButton");
    Step(0.6);
    LookAt(At("LampSpot") + glm::vec3(0, 0.25f, 0));
    ASSERT_TRUE(Active("PlaceButton")) << "the spot is not offered";
    Tap("PlaceButton");
    Step(0.6);
    // The place button was offered and pressed, yet nothing may change: the lamp is still the
    // current one, unplaced and attached to the hand, and the log gives the reason.
    EXPECT_EQ(game::PlayerController::CurrentObjectPicker(), lamp) << "the lamp stays in hand";
    EXPECT_FALSE(lamp->isPlaced);
    EXPECT_EQ(Obj("Lamp")->Layer(), 31);
    EXPECT_EQ(Obj("Lamp")->GetTransform().Parent(), &Obj("HandAnchor")->GetTransform());
    EXPECT_TRUE(log->ContainsPart("SimpleObjectPicker 'Lamp': no task system to count it yet"));

    LookAt(At("Body") + glm::vec3(0, 0.15f, 0));
    // The lamp is still in hand here, so this also shows that an object and a body can be carried
    // at the same time.
    ASSERT_TRUE(Active("HandButton")) << "the body is not offered";
    Tap("HandButton");
    Step(0.6);
    LookAt(At("Zone") + glm::vec3(0, 0.3f, 0));
    ASSERT_TRUE(Active("PlaceButton")) << "the zone is not offered";
    Tap("PlaceButton");
    Step(0.6);
    EXPECT_EQ(game::PlayerController::CurrentDeadBody(), body) << "the body stays on the shoulder";
    EXPECT_FALSE(body->isPlaced);
    // The zone must not be marked either, or it could not take the body later.
    EXPECT_FALSE(zone->isPlaced);
    EXPECT_EQ(body->currentState, game::DeadBody::BodyState::None);
    EXPECT_EQ(Obj("Body")->Layer(), 31);
    EXPECT_TRUE(log->ContainsPart("DeadBody 'Body': no task system to count it yet"));
    EXPECT_TRUE(Active("DropButton")) << "what is carried can still be let go";

    // Looks level along -z, back down the road. The standing place shares its x of -2.7 with the
    // start zone, so walking straight leads there; the distance is about 35 m, hence the longer
    // limit.
    LookAt(At("Player") + glm::vec3(0, 1.6f, -10));
    ASSERT_TRUE(WalkUntil([&] { return Active("EnterCarButton"); }, 20)) << "no way back to the car";
    Tap("EnterCarButton");
    const std::string tasksText = "You can see your tasks on your screen, go and complete them.";
    ASSERT_TRUE(DriveUntil([&] { return Objective() == tasksText; }, 15));
    ASSERT_TRUE(Active("Tasks"));
    // Riding in the car and getting out must not make the player lose either load.
    EXPECT_EQ(game::PlayerController::CurrentObjectPicker(), lamp);
    EXPECT_EQ(game::PlayerController::CurrentDeadBody(), body);

    // The player gets out at a different place, so the walk back brings the spot and the zone
    // within reach again.
    ASSERT_TRUE(WalkTo(standing));
    LookAt(At("LampSpot") + glm::vec3(0, 0.25f, 0));
    ASSERT_TRUE(Active("PlaceButton"));
    Tap("PlaceButton");
    Step(0.6);
    EXPECT_TRUE(lamp->isPlaced);
    // Only the lamp has left the hands; the body is placed separately below.
    EXPECT_EQ(game::PlayerController::CurrentObjectPicker(), nullptr);
    LookAt(At("Zone") + glm::vec3(0, 0.3f, 0));
    ASSERT_TRUE(Active("PlaceButton"));
    Tap("PlaceButton");
    EXPECT_TRUE(body->isPlaced);
    // Both tasks now count, though both objects were picked up before the task system was running.
    EXPECT_EQ(Objective(), "Go Back to your car.");
    ASSERT_TRUE(Active("CarEnter"));

    LookAt(At("CarEnter") + glm::vec3(0, 1.6f, 0));
    ASSERT_TRUE(WalkUntil([&] { return Active("EnterCarButton"); }, 8)) << "no Enter button at the parked car";
    Tap("EnterCarButton");
    EXPECT_TRUE(Active("LevelCompletePanel"));
}

// A level already running: the player stands in the start zone, so the Enter button is armed.
Json StandingScene(bool tasksDone) {
    // Skips the mail by switching its screen off and the job and tasks on from the start. The
    // player is moved to z 0, beside the car.
    Json scene = Json::parse(kRoadScene);
    for (auto& o : scene["objects"]) {
        if (o.value("id", "") == "player") o["position"] = Json::array({-2.7, 0, 0});
        if (o.value("id", "") == "mail") o["active"] = false;
        if (o.value("id", "") == "job") o["active"] = true;
        if (o.value("id", "") == "tasks") {
            o["active"] = true;
            // Index 0 is the TaskSystemHandler, so this sets the finished state directly without
            // any task being carried out.
            o["components"][0]["areAllTasksDone"] = tasksDone;
        }
    }
    return scene;
}

// Notes, when its object is switched on, whether the level-complete panel was already shown.
struct PanelProbe : engine::Component {
    std::vector<bool>* seen = nullptr;
    void OnEnable() override {
        if (seen) seen->push_back(game::UIHandler::Instance->levelCompletePanel->ActiveSelf());
    }
};

// Loads the level twice, with tasks left and with all done. The switch to driving must happen both
// times, the complete panel only the second time.
TEST_F(LevelIntroTest, EnteringTheCarSwitchesModeAndCompletesTheLevelOnlyWhenEveryTaskIsDone) {
    for (bool done : {false, true}) {
        SCOPED_TRACE(done ? "all tasks done" : "tasks left");
        Load(StandingScene(done).dump());
        ASSERT_TRUE(RunUntil([&] { return Active("EnterCarButton"); }, 1));
        std::vector<bool> panelAtSwitch;
        // The car camera is switched on as part of the mode switch, so a probe on it captures the
        // panel's state at exactly that moment.
        Obj("CarCamera")->AddComponent<PanelProbe>()->seen = &panelAtSwitch;
        Tap("EnterCarButton");
        EXPECT_TRUE(Car()->IsEngineRunning());
        EXPECT_TRUE(Active("CarCamera"));
        EXPECT_FALSE(Active("Player"));
        // Comparing the whole list also demands that the camera was switched on exactly once: an
        // empty list or a second entry fails as well.
        EXPECT_EQ(panelAtSwitch, std::vector<bool>{false}) << "the mode switch comes first";
        EXPECT_EQ(Active("LevelCompletePanel"), done);
    }
}

// Moves one object at a time into the exit trigger while the player sits in the car. Only the car
// may end the ride and be parked; a crate or another vehicle must leave the ride running and the
// trigger waiting.
TEST_F(LevelIntroTest, TheExitTriggerTakesOutOnlyAVehicleThatCarriesTheHandlerAndParksItOnce) {
    struct Case {
        const char* what;
        const char* arriving;  // the object moved into the trigger
        bool seatInactive;
        bool takenOut;
        int nameLines;  // log lines with the arriving object's name
    } const cases[] = {
        {"the car", "Car", false, true, 2},
        {"the car with its seat switched off", "Car", true, true, 2},
        {"a crate", "Crate", false, false, 1},
        {"a van without a seat", "Van", false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json scene = StandingScene(false);
        // Crate and van start 20 m to either side of the road, so neither touches the trigger
        // unless the case moves it there.
        scene["objects"].push_back(Json::parse(R"({"name": "Crate", "position": [20, 0.5, 0],
            "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 5}]})"));
        scene["objects"].push_back(Json::parse(R"({"name": "Van", "position": [-20, 0.1, 0],
            "components": [{"type": "Rigidbody", "mass": 1000}, {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [1.8, 0.7, 4]},
                           {"type": "VehicleController"}]})"));
        Load(scene.dump());
        ASSERT_TRUE(RunUntil([&] { return Active("EnterCarButton"); }, 1));
        Tap("EnterCarButton");
        ASSERT_TRUE(Seat()->isInCar);
        // Done after entering, so the trigger has to recognise the car even though the object
        // carrying the handler is inactive.
        if (c.seatInactive) Obj("DriverSeat")->SetActive(false);
        // Drops the lines from loading and entering, so the count below covers only the arrival.
        log->Clear();

        engine::GameObject* arriving = Obj(c.arriving);
        // Kept as a value, since the trigger is later switched off and the parked position is
        // compared with it.
        const glm::vec3 trigger = At("CarExitTrigger");
        arriving->GetTransform().SetPosition(trigger + glm::vec3(0, 0.2f, 0));
        // Gives physics time to notice the overlap and the handler time to respond.
        Frames(2);
        EXPECT_EQ(log->Count(c.arriving), c.nameLines);
        EXPECT_EQ(!Seat()->isInCar, c.takenOut);
        EXPECT_EQ(Active("Player"), c.takenOut);
        EXPECT_EQ(Car()->IsEngineRunning(), !c.takenOut);
        if (!c.takenOut) {
            // Longer than the 2 second parking delay, so a trigger that had wrongly accepted the
            // object would be gone by now.
            Step(3);
            EXPECT_TRUE(Active("CarExitTrigger")) << "the trigger is still waiting for the car";
            continue;
        }
        // Read after the two frames above, so the measured delay can fall slightly short of 2
        // seconds; the 0.05 tolerance has to cover that.
        const double arrived = runtime->gameTime;
        glm::quat before = Obj("Car")->GetTransform().Rotation();
        while (Active("CarExitTrigger") && runtime->gameTime < arrived + 3) {
            // Refreshed before every frame, so when the loop ends it holds the rotation from just
            // before parking and not the one at arrival.
            before = Obj("Car")->GetTransform().Rotation();
            Frames(1);
        }
        ASSERT_FALSE(Active("CarExitTrigger"));
        EXPECT_NEAR(runtime->gameTime - arrived, 2.0, 0.05);
        // The parked car stands exactly 1 m above the trigger's position, not where it came to
        // rest.
        EXPECT_NEAR(glm::length(At("Car") - (trigger + glm::vec3(0, 1, 0))), 0.0f, 1e-3f);
        // A quaternion and its negative describe the same rotation, so the absolute value of the
        // dot product is compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(Obj("Car")->GetTransform().Rotation(), before)), 1.0f, 1e-4f) << "rotation kept";
        EXPECT_EQ(Obj("Car")->GetComponent<engine::Rigidbody>()->velocity, glm::vec3(0.0f));
    }
}

// Each case is a sequence of arming and clicking, and the count shows how often the action was
// raised. Arm, arm, click gives 1 because the second arming replaces the first; arm, click, arm,
// click gives 2 because a click uses the arming up.
TEST_F(LevelIntroTest, AnArmedButtonFiresOncePerArmingAndArmingAgainReplacesTheEarlierOne) {
    struct Case {
        const char* what;
        bool exitButton;
        std::vector<char> steps;  // 'a' arm, 'c' click
        int raised;
    } const cases[] = {
        {"Enter clicked twice", false, {'a', 'c', 'c'}, 1},
        {"Enter armed twice", false, {'a', 'a', 'c'}, 1},
        {"Enter never armed", false, {'c'}, 0},
        {"Enter armed again after a click", false, {'a', 'c', 'a', 'c'}, 2},
        {"Exit clicked twice", true, {'a', 'c', 'c'}, 1},
        {"Exit armed twice", true, {'a', 'a', 'c'}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(kRoadScene);
        game::CarEnterHandler* seat = Seat();
        engine::Event<>& action = c.exitButton ? seat->exitCarAction : seat->enterCarAction;
        action.persistent.clear();  // only the count here, not the ride
        int raised = 0;
        action.AddListener([&] { ++raised; });
        const char* button = c.exitButton ? "ExitCarButton" : "EnterCarButton";
        // Shown by hand, because the player stands too far from the car for the game to offer it.
        Obj(button)->SetActive(true);
        Tap("OKButton");  // the mail screen would cover the button
        for (char step : c.steps) {
            if (step == 'a') c.exitButton ? seat->SetExitCarFunctions() : seat->SetEnterCarFunctions();
            else Tap(button);
        }
        EXPECT_EQ(raised, c.raised);
        // A click must also remove the listener. All sequences listed end in a click, so 0 is
        // expected each time; one ending in an arming would expect exactly 1.
        EXPECT_EQ(Get<engine::Button>(button)->onClick.ListenerCount(), c.steps.back() == 'a' ? 1 : 0);
    }
}

// Runs the phone first, so the shared car settings already hold true when the desktop pass begins;
// that pass succeeds only if the level's start really writes false.
TEST_F(LevelIntroTest, TheCarModeHandlerFollowsThePlatformAndForgetsItselfWhenSwitchedOff) {
    for (bool mobile : {true, false}) {
        SCOPED_TRACE(mobile ? "phone" : "desktop");
        // Must come before Load, since the level reads the platform when it starts.
        engine::Input::SetMobilePlatform(mobile);
        Load(StandingScene(false).dump());
        Frames(1);
        EXPECT_EQ(Car()->CurrentSettings()->mobileController, mobile);
        auto* modes = Get<game::CarControlHandler>("Level");
        ASSERT_EQ(game::CarControlHandler::Instance.Get(), modes);
        // Disabling the handler has to empty the global handle, and enabling it again must not
        // fill it, so code using Instance has to cope with an empty handle even while the
        // component is enabled.
        modes->SetEnabled(false);
        EXPECT_FALSE(game::CarControlHandler::Instance);
        modes->SetEnabled(true);
        EXPECT_FALSE(game::CarControlHandler::Instance) << "only creation registers it";
    }
}

}  // namespace
