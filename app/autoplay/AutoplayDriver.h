#pragma once
#include <cstdio>
#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppTypes.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class Camera;
class Component;
class FirstPersonController;
class GameObject;
class Runtime;
class Transform;
}  // namespace engine

namespace game {
class CarEnterHandler;
class CleanableObject;
class Level1;
class PlayerController;
class RadialMenu;
class RaycastHandler;
class TaskSystemUIHandler;
class UIHandler;
class WaterSprayBtn;
}  // namespace game

namespace app {

namespace autoplay {
struct AdTestWatch;  // what the kit said while the ad test screen is played (TestingAds.cpp)
}

// Plays the game as a person with a phone would: it waits while the loading screen is up,
// presses Play in the main menu, picks the first open job on the mail screen, walks to the car,
// drives it with the move stick to the crime scene, does every task, walks back into the car and
// goes home from the level-complete panel; the run ends in the main menu after that job. Started
// in a level without menus or car, it plays the tasks and ends when the way back to the car is
// shown. Started in the ad test screen, it presses every button there in turn and tells what
// each press led to. It walks with the move stick, turns the view by dragging a finger, and
// presses the interface's buttons by touching them. It reads the scene to decide what to do (where things
// are, what the screens show, which task objects are finished) but never calls a game operation
// or writes game state; every change it makes goes through engine::Input. Progress goes to `out`
// one line per step; a step that makes no progress for its bounded time ends the run with a
// non-zero exit code.
class AutoplayDriver final : public Driver {
public:
    struct Options {
        double maxSeconds = 300;     // virtual seconds for the whole run
        double idleSeconds = 30;     // virtual seconds a scene may offer nothing to do
        float maxTurnPerFrame = 6;   // degrees a drag may turn the view in one frame
        float lookSlack = 0.6f;      // metres kept inside the gaze ray's length when walking up
    };

    explicit AutoplayDriver(engine::Runtime& runtime, std::FILE* out = stdout);
    AutoplayDriver(engine::Runtime& runtime, Options options, std::FILE* out);
    ~AutoplayDriver() override;

    void BeforeFrame() override;
    bool Finished() const override { return finished; }
    int ExitCode() const override { return finished ? exitCode : 4; }  // 4: stopped before the end

    static constexpr const char* FinalObjective = "Go Back to your car.";

private:
    enum class Status { Running, Done, Failed };
    // One step of a plan: runs every frame until done, or fails after its own bound.
    struct Action {
        std::string what;                        // printed when it starts, e.g. "walk to Body1"
        std::function<Status(Action&)> update;   // once per frame
        double started = -1;                     // virtual seconds, set when it first runs
        double timeout = 10;                     // virtual seconds without success before it fails
        bool quiet = false;                      // not printed (bookkeeping steps)
        std::string note;                        // why it failed, for the report
        std::string key;                         // the task object it serves; failures retry per key
    };
    // The scene's parts the driver reads, found again whenever the active scene changes.
    struct SceneView {
        int sceneHandle = -1;
        engine::Ref<game::UIHandler> hud;
        engine::Ref<game::TaskSystemUIHandler> taskRows;
        engine::Ref<game::PlayerController> player;
        engine::Ref<game::RaycastHandler> gaze;
        engine::Ref<engine::FirstPersonController> walker;
        engine::Ref<game::RadialMenu> wheel;
        engine::Ref<game::WaterSprayBtn> spray;
    };
    struct Finger {
        int id;
        glm::vec2 position;
        engine::TouchPhase phase;
    };

    // Each frame.
    void Observe();
    void Report();
    void Plan();
    void Feed();
    void Fail(const std::string& why);
    void Refused(const std::string& why) override {
        if (!finished) Fail(why);
    }
    void Finish(const std::string& line);  // the run's end, exit code 0
    void Say(const std::string& line);

    // While the kit shows something over the game (the pre-ad counter, the reward counter, the
    // reward offer, the ads-loading overlay, a full-screen ad) the current step is held and the ad
    // looked at (the offer is accepted); true while one is up.
    bool HoldForAds();
    bool HoldForCrossPromotion();
    void AnswerRewardOffer(engine::GameObject& panel);
    // The first seconds of a run: the consent form while it is up (the person answers it) and
    // the logo scene's consent and ads-initialising panels.
    void WatchStartUp();
    // Plans round the ads: a look at the menu while the first ad loads, the pause menu once.
    bool PlanAds();
    // Once in the level: switches to another app for a few seconds and comes back (focus lost
    // and gained).
    bool PlanLeaveAndReturn();
    // The ad test screen: every button pressed in turn, what each press led to told, the run
    // finished after the last (TestingAds.cpp).
    bool PlanTestingAds();
    // Plans for the screens around the level; each appends actions when it applies.
    bool PlanLoading();
    bool PlanMenu();
    bool PlanMail();
    bool PlanLevelComplete();
    bool PlanCar();
    void PlanBoarding(const std::string& label);
    void PlanDrive();
    // Plans, one per kind of task object; each appends actions.
    bool PlanBody();
    bool PlanObject();
    bool PlanTrash();
    bool PlanCleaning();
    // The solar panel by the start, scrubbed with the pointer before the drive.
    bool PlanPanel();

    // Action builders.
    void Push(Action a);
    // Walks to the goal, round what stands in the way; done within `radius` or once `arrived` holds.
    void Walk(const std::string& label, glm::vec3 goal, float radius, glm::vec3 lookPoint,
              std::function<bool()> arrived = nullptr);
    void LookAt(const std::string& label, engine::Ref<engine::Component> target);
    void Press(const std::string& label, std::function<engine::GameObject*()> target);
    void Choose(const std::string& entryOp);
    void WaitFor(const std::string& label, std::function<bool()> done, double timeout);
    void Wash(engine::Ref<game::CleanableObject> surface);
    Action MakeWash(engine::Ref<game::CleanableObject> surface);
    Action MakeChoose(const std::string& entryOp);
    Action MakePress(const std::string& label, std::function<engine::GameObject*()> target);
    Action MakeWait(const std::string& label, std::function<bool()> done, double timeout);
    void Approach(const std::string& name, engine::Component& target);
    std::optional<glm::vec3> StandPoint(engine::Component& target, const glm::vec3& aim, float distance,
                                        bool alongNormal, const glm::vec3& normal, bool throughTriggers);

    // Input helpers.
    struct Tap {
        int phase = 0;
        int finger = 0;
    };
    Status TapObject(Tap& tap, engine::GameObject* target);
    int AddFinger(glm::vec2 position);
    void EndFinger(std::optional<int>& finger);
    void EndAllFingers();
    void ReleaseLook();
    void TurnToward(const engine::Transform& eye, const glm::vec3& point);
    glm::vec3 Steer(const glm::vec3& from, const glm::vec3& direction, float length) const;
    bool StandsFree(const glm::vec3& feet) const;
    bool Sees(const glm::vec3& eye, const engine::GameObject& object, const glm::vec3& point, bool throughTriggers) const;
    int NavigationMask() const;
    glm::vec2 LookAnchor();

    // Scene helpers.
    bool OverlayUp() const;
    game::Level1* Intro() const;
    game::CarEnterHandler* Seat() const;
    engine::Camera* Eye() const;
    std::optional<glm::vec3> AimPoint(engine::Component& target) const;
    bool Gazing(engine::Component& target) const;
    bool ToolOut(const std::string& entryOp) const;
    bool SprayToolOut() const;
    engine::Button* WheelOpener() const;
    engine::Button* WheelEntry(const std::string& entryOp) const;
    engine::Transform* Nozzle() const;
    float EyeHeight() const;

    engine::Runtime& runtime;
    Options options;
    std::FILE* out;
    SceneView view;

    std::deque<Action> queue;          // front first; references stay valid while actions are added
    std::vector<Action> insertFront;   // run next, in order, once the current action is done
    std::map<std::string, int> attempts;  // failed tries per task object
    std::string planKey;               // the key given to the actions being planned
    std::string lastObjective;
    std::string lastRows;
    double sceneSince = 0;   // virtual seconds when the active scene was first seen
    bool jobDone = false;    // the level-complete panel of a job was seen in this run
    bool menuLooked = false;     // the menu was given its look while the first ad loads
    bool pausedOnce = false;     // the pause menu was opened and closed in the level
    bool leftTheApp = false;     // the person switched away and came back once
    double awaySince = 0;        // virtual seconds when the app lost focus
    double adSeenSince = -1;     // virtual seconds when the full-screen ad now up was first seen
    double lastAdCheck = 0;
    std::string adHoldReason;    // what the driver waits for now, empty when nothing is up
    double promoSeenSince = -1;  // virtual seconds when the open cross-promotion dialog was first seen
    Tap promoCloseTap;           // the tap on that dialog's close button
    std::size_t consentFormsSeen = 0;  // consent forms shown so far
    bool consentFormUp = false;        // one is shown and not yet answered
    Tap rewardOfferTap;                // the reward offer's Watch button being pressed
    int splashStepSeen = 0;            // the logo sequence's step last reported
    std::shared_ptr<autoplay::AdTestWatch> adTest;  // while the ad test screen is played

    // Fingers on the screen; ids grow so that no two presses share one.
    std::vector<Finger> fingers;
    int nextFinger = 1;
    std::optional<int> lookFinger;
    std::optional<int> sprayFinger;
    glm::vec2 moveStick{0.0f};
    std::optional<glm::vec2> pointer;  // where the mouse pointer rests; none: left alone

    bool finished = false;
    int exitCode = 0;
    double now = 0;  // virtual seconds (the runtime's real clock)
};

}  // namespace app
