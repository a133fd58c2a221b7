/*
 * Checks what happens when the player's gaze meets, leaves or loses an object: which events fire,
 * whether the hand button is offered and what colour the centre dot has. The scene binds its
 * interactables' events to a Recorder component, which writes each one to a static list along with
 * the button's state, so a single string comparison covers both order and timing. The fixture
 * registers Recorder and clears the list before SetUp loads the scene. Turning the eye runs one
 * frame, so results can be read straight afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/RaycastHandler.h"
#include "game/UIHandler.h"
#include "tests/game/interaction/GameFixture.h"

namespace {

using gametest::Json;

// Writes down each bound event with the hand button's state at that moment.
class Recorder : public engine::Component {
public:
    // Static because the loader creates the component from the scene; tests can read the notes
    // without finding the instance. It outlives a test and so has to be cleared for each one.
    static inline std::vector<std::string> notes;
    void Note(const std::string& what) {
        // A missing button and a hidden one both give "hand:off".
        engine::GameObject* hand = game::UIHandler::InteractHandObj();
        notes.push_back(what + (hand && hand->ActiveSelf() ? " hand:on" : " hand:off"));
    }
    // Makes the method available under the name that the scene's "op" entries use.
    static void Reflect(engine::TypeBuilder<Recorder>& t) { t.Op("Note", &Recorder::Note); }
};

Json Vec(glm::vec3 v) { return Json::array({v.x, v.y, v.z}); }

// A list with a single binding, which passes the text to the Recorder object in the scene.
Json Note(const std::string& text) { return Json::array({{{"target", "Recorder"}, {"op", "Note"}, {"arg", text}}}); }

// The interact event is bound even without a hand button, so a wrongly offered button would show
// up as a "use" note.
Json Interactable(const std::string& name, bool handButton = true) {
    return {{"type", "SimpleInteractableObj"},
            {"canSimpleInteract", handButton},
            {"instantInteractEvent", Note("enter " + name)},
            {"interactEvent", Note("use " + name)},
            {"instantNonInteractEvent", Note("leave " + name)}};
}

Json Box() { return {{"type", "BoxCollider"}, {"size", Vec({0.4f, 0.4f, 0.4f})}}; }

// Around the eye at 2 units: A ahead (0 deg), B right (90 deg, behind a layer-2 blocker), a plain
// collider behind (180), an interactable whose collider is its child (270), a collider whose
// child is the interactable (45), a gaze-only object (225), and nothing at 135.
Json GazeScene() {
    Json scene = gametest::StandardScene();
    auto& objects = scene["objects"];
    objects.push_back({{"id", "Recorder"}, {"name", "Recorder"}, {"components", Json::array({{{"type", "Recorder"}}})}});
    objects.push_back({{"id", "A"}, {"name", "A"}, {"position", Vec(gametest::Around(0))},
                       {"components", Json::array({Box(), Interactable("A")})}});
    objects.push_back({{"id", "B"}, {"name", "B"}, {"position", Vec(gametest::Around(90))},
                       {"components", Json::array({Box(), Interactable("B")})}});
    // Stands at x 1, halfway between the eye and B at x 2 and at the same height, so a gaze at B
    // must pass through it.
    objects.push_back({{"id", "Blocker"}, {"name", "Blocker"}, {"layer", 2}, {"position", Vec({1.0f, 1.6f, 0})},
                       {"components", Json::array({Box()})}});
    objects.push_back({{"id", "Plain"}, {"name", "Plain"}, {"position", Vec(gametest::Around(180))},
                       {"components", Json::array({Box()})}});
    // The child has no offset, so its collider sits exactly at the parent's position and the ray
    // does hit something there.
    objects.push_back({{"id", "ParentHolder"}, {"name", "ParentHolder"}, {"position", Vec(gametest::Around(270))},
                       {"components", Json::array({Interactable("ParentHolder")})},
                       {"children", Json::array({{{"name", "ChildCollider"}, {"components", Json::array({Box()})}}})}});
    objects.push_back({{"id", "ChildHolder"}, {"name", "ChildHolder"}, {"position", Vec(gametest::Around(45))},
                       {"components", Json::array({Box()})},
                       {"children", Json::array({{{"name", "InteractableChild"},
                                                  {"components", Json::array({Interactable("ChildHolder")})}}})}});
    objects.push_back({{"id", "G"}, {"name", "G"}, {"position", Vec(gametest::Around(225))},
                       {"components", Json::array({Box(), Interactable("G", false)})}});
    return scene;
}

class GazeTest : public gametest::GameFixture {
protected:
    GazeTest() {
        // The type has to be known before SetUp loads the scene that names it; the constructor
        // runs first.
        engine::Registry::Register<Recorder>("Recorder");
        Recorder::notes.clear();
    }
    void SetUp() override { Load(GazeScene()); }
    glm::vec4 Dot() { return Get<engine::Image>("CenterDot")->color; }
    game::RaycastHandler* Ray() { return Get<game::RaycastHandler>("Systems"); }
};

const glm::vec4 Green{0, 1, 0, 1};
const glm::vec4 White{1, 1, 1, 1};

TEST_F(GazeTest, LookingAtAnInteractableFiresEnterOffersTheHandAndTurnsTheDotGreen) {
    LookAt(gametest::Around(0));
    // "hand:off" means that the enter event fires before the button is shown; by the end of the
    // same frame it is active.
    EXPECT_EQ(Recorder::notes, (std::vector<std::string>{"enter A hand:off"}));
    EXPECT_TRUE(Active("HandBtn"));
    EXPECT_EQ(Listeners("HandBtn"), 1);
    EXPECT_EQ(Dot(), Green);
    // A's box reaches 0.2 to each side, so an aim 0.05 off centre still hits it.
    LookAt(gametest::Around(0) + glm::vec3(0.05f, 0, 0));  // still on A: nothing more
    EXPECT_EQ(Recorder::notes.size(), 1u);
    EXPECT_EQ(Listeners("HandBtn"), 1);
}

struct LookAway {
    const char* what;
    float degrees;
};

class GazeLossTest : public GazeTest, public ::testing::WithParamInterface<LookAway> {};

TEST_P(GazeLossTest, ClearsTheTargetAsEmptySpaceDoes) {
    LookAt(gametest::Around(0));
    // Drops the "enter A" note, so the list below holds just what looking away caused.
    Recorder::notes.clear();
    LookAt(gametest::Around(GetParam().degrees));
    // The button is already hidden when the leave event runs.
    EXPECT_EQ(Recorder::notes, (std::vector<std::string>{"leave A hand:off"}));
    EXPECT_FALSE(Active("HandBtn"));
    EXPECT_EQ(Listeners("HandBtn"), 0);
    EXPECT_EQ(Dot(), White);
    EXPECT_FALSE(Ray()->interactableObject);
    Frames(2);
    EXPECT_EQ(Recorder::notes.size(), 1u);  // with no target nothing more happens
}

// The last two cases do hit a collider, but the interactable sits on its parent or its child. Both
// must count as no target: the component has to be on the collider's own object.
INSTANTIATE_TEST_SUITE_P(Targets, GazeLossTest,
                         ::testing::Values(LookAway{"EmptySpace", 135}, LookAway{"ColliderWithoutInteractable", 180},
                                           LookAway{"InteractableOnTheColliderParent", 270},
                                           LookAway{"InteractableOnTheColliderChild", 45}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(GazeTest, TheDotKeepsTheScenesColourUntilTheFirstChange) {
    // Red is neither of the colours the gaze sets. Neither direction below has a target, so a
    // handler that wrote white on every miss would be caught here.
    Get<engine::Image>("CenterDot")->color = {1, 0, 0, 1};
    LookAt(gametest::Around(135));
    LookAt(gametest::Around(180));
    EXPECT_EQ(Dot(), glm::vec4(1, 0, 0, 1));
}

TEST_F(GazeTest, TurningStraightToAnotherInteractableWithdrawsLeavesEntersAndOffersAgain) {
    LookAt(gametest::Around(0));
    Recorder::notes.clear();
    // The dot is already green from A. Setting it to white shows that entering B colours it again.
    Get<engine::Image>("CenterDot")->color = White;
    LookAt(gametest::Around(90));  // B sits behind a blocker on layer 2
    EXPECT_EQ(Recorder::notes, (std::vector<std::string>{"leave A hand:off", "enter B hand:off"}));
    EXPECT_TRUE(Active("HandBtn"));
    EXPECT_EQ(Listeners("HandBtn"), 1);
    EXPECT_EQ(Dot(), Green);
    Tap("HandBtn");
    EXPECT_EQ(Recorder::notes.back(), "use B hand:on");
}

TEST_F(GazeTest, AGazeOnlyObjectFiresItsListsAndNeverShowsTheHand) {
    LookAt(gametest::Around(225));
    EXPECT_FALSE(Active("HandBtn"));
    EXPECT_EQ(Listeners("HandBtn"), 0);
    EXPECT_EQ(Dot(), Green);
    LookAt(gametest::Around(135));
    // There is no "use" note between the two, and the dot was green although no hand was offered.
    EXPECT_EQ(Recorder::notes, (std::vector<std::string>{"enter G hand:off", "leave G hand:off"}));
}

TEST_F(GazeTest, OnePressFiresTheInteractListOnceUntilTheHandIsOfferedAgain) {
    LookAt(gametest::Around(0));
    Tap("HandBtn");
    EXPECT_FALSE(Active("HandBtn"));
    EXPECT_EQ(Listeners("HandBtn"), 0);
    // Touches the place where the hidden button lies; the count below must stay at 1.
    Tap("HandBtn");
    Frames(3);
    // The expected text ends in "hand:on" because the interact event runs before the press hides
    // the button.
    auto uses = [] { return std::count(Recorder::notes.begin(), Recorder::notes.end(), "use A hand:on"); };
    EXPECT_EQ(uses(), 1);
    EXPECT_FALSE(Active("HandBtn"));  // the gaze stayed on A: not offered again
    // Looking at empty space ends the gaze on A, so coming back counts as a new entry and offers
    // the button again.
    LookAt(gametest::Around(135));
    LookAt(gametest::Around(0));
    EXPECT_TRUE(Active("HandBtn"));
    Tap("HandBtn");
    EXPECT_EQ(uses(), 2);
}

TEST_F(GazeTest, ATargetDestroyedWhileLookedAtStillHasItsHandButtonWithdrawn) {
    LookAt(gametest::Around(0));
    engine::Destroy(Obj("A"));
    // Gives the destruction and the gaze handling time to take effect, with the eye still turned
    // to the same point.
    Frames(2);
    EXPECT_FALSE(Active("HandBtn"));
    EXPECT_EQ(Listeners("HandBtn"), 0);
    EXPECT_EQ(Dot(), White);
    LookAt(gametest::Around(90));
    // Exactly 1 shows that no listener from the destroyed target was left beside the new one.
    EXPECT_EQ(Listeners("HandBtn"), 1);
    Tap("HandBtn");
    EXPECT_EQ(Recorder::notes.back(), "use B hand:on");
}

TEST_F(GazeTest, TheRayEndsAtInteractDistance) {
    // The near face of A's box is at 1.8 units, so a reach of 1.5 falls short and 3.0 gets there.
    Ray()->interactDistance = 1.5f;  // A is 2 units away
    LookAt(gametest::Around(0));
    EXPECT_TRUE(Recorder::notes.empty());
    Ray()->interactDistance = 3.0f;
    // The eye isn't turned again; a plain frame is enough for the longer reach to find A.
    Frames(1);
    EXPECT_EQ(Recorder::notes, (std::vector<std::string>{"enter A hand:off"}));
}

}  // namespace
