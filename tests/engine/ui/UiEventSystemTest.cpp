/*
 * Checks which button a touch or mouse click reaches and which gestures count as a click. The
 * covering tests lay button B over button A, apply one arrangement, then compare what UiQuery
 * predicts with what a tap does. The pointer tests put the two buttons side by side and play input
 * one frame at a time, reading the results from click counters, static queries and the log. Input
 * settings are static, so the test that changes the platform also puts it back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiQuery.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;
using testing_support::ClickCounter;

namespace {

// A lower button A and, over it, an upper button B inside a panel with a canvas group.
struct Stack {
    GameObject* canvas;
    Button* a;
    GameObject* panel;
    CanvasGroup* group;
    Button* b;
};

// Clicks and clickability are separate expectations because they can differ: under a group with
// alpha 0, B still receives the tap while IsClickable denies both buttons.
struct CoverCase {
    const char* name;
    // Runs once the stack is built and before anything is queried or tapped, so it may reparent,
    // disable or add components.
    std::function<void(Stack&, testing_support::UiFixture&)> setup;
    int clicksA, clicksB;
    bool clickableA, clickableB;
};

class CoverTest : public testing_support::UiFixture, public ::testing::WithParamInterface<CoverCase> {
public:
    // MakeCanvas is protected in the fixture and the case lambdas are not members, so this public
    // forwarder gives them access to it.
    GameObject* MakeOtherCanvas(const std::string& n, int order) { return MakeCanvas(n, order); }
};

TEST_P(CoverTest, TouchReachesTheTopmostInteractableButtonOnly) {
    Stack s;
    s.canvas = MakeCanvas();
    s.a = MakeButton("A", *s.canvas, {0, 0});
    s.panel = &MakeRect("Panel", *s.canvas, {0, 0}, {400, 300}).GetGameObject();
    s.group = s.panel->AddComponent<CanvasGroup>();
    s.b = MakeButton("B", *s.panel, {0, 0});
    GetParam().setup(s, *this);
    ClickCounter a(*s.a), b(*s.b);

    EXPECT_EQ(UiQuery::IsClickable(*s.a), GetParam().clickableA);
    EXPECT_EQ(UiQuery::IsClickable(*s.b), GetParam().clickableB);
    // Both buttons are centred on the canvas, so this one point lies inside both unless setup
    // changes that, and the covering rules decide who gets the tap.
    Tap(kCentre);
    EXPECT_EQ(a.clicks, GetParam().clicksA);
    EXPECT_EQ(b.clicks, GetParam().clicksB);
}

// The numbers are clicks on A and B, then whether A and B are clickable. A group that stops
// blocking raycasts, or an image that is no raycast target, lets the tap fall through to A: 1, 0.
// A button or group that is merely not interactable still keeps the tap from A and does not click
// B: 0, 0.
const CoverCase kCoverCases[] = {
    {"UpperTakesIt", [](Stack&, auto&) {}, 0, 1, false, true},
    {"GroupBlockingNoRaycastsLetsThrough", [](Stack& s, auto&) { s.group->blocksRaycasts = false; }, 1, 0, true, false},
    {"AlphaZeroGroupStillBlocks", [](Stack& s, auto&) { s.group->alpha = 0; }, 0, 1, false, false},
    {"InactiveUpperIsSkipped", [](Stack& s, auto&) { s.b->GetGameObject().SetActive(false); }, 1, 0, true, false},
    {"NonInteractableUpperBlocksAndIgnores", [](Stack& s, auto&) { s.b->interactable = false; }, 0, 0, false, false},
    {"NonInteractableGroupBlocksAndIgnores", [](Stack& s, auto&) { s.group->interactable = false; }, 0, 0, false, false},
    {"RaycastTargetOffLetsThrough",
     [](Stack& s, auto&) { s.b->GetGameObject().GetComponent<Image>()->raycastTarget = false; }, 1, 0, true, false},
    {"DisabledButtonImageStillBlocks", [](Stack& s, auto&) { s.b->SetEnabled(false); }, 0, 0, false, false},
    {"EarlierSiblingIsUnder",
     [](Stack& s, auto&) { s.panel->GetTransform().SetSiblingIndex(0); }, 1, 0, true, false},
    {"LowerSortingOrderCanvasIsUnder",
     [](Stack& s, auto& f) {
         // The cast holds because CoverTest passes itself to setup. The stack's canvas has order
         // 0, so moving the panel to a canvas of order -1 puts B beneath A.
         auto* low = static_cast<CoverTest&>(f).MakeOtherCanvas("Low", -1);
         s.panel->GetTransform().SetParent(&low->GetTransform(), false);
     },
     1, 0, true, false},
    {"GroupIgnoringParentsTakesItBack",
     [](Stack& s, auto&) {
         // The panel's group now lets raycasts through, but B's own group ignores its parents, so
         // B blocks again and takes the click.
         s.group->blocksRaycasts = false;
         s.b->GetGameObject().AddComponent<CanvasGroup>()->ignoreParentGroups = true;
     },
     0, 1, false, true},
};

INSTANTIATE_TEST_SUITE_P(Ui, CoverTest, ::testing::ValuesIn(kCoverCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PointerTest : public testing_support::UiFixture {
protected:
    void SetUp() override {
        canvas = MakeCanvas();
        a = MakeButton("A", *canvas, {-400, 0});
        b = MakeButton("B", *canvas, {400, 0});
    }
    // With the screen centre at 960, 540, the offsets -400 and 400 give x = 560 and 1360. kEmpty
    // is 360 above or below the buttons' middle line, far past their half height of 50, so it hits
    // neither.
    static constexpr glm::vec2 kA{560, 540}, kB{1360, 540}, kEmpty{960, 900};
    GameObject* canvas = nullptr;
    Button* a = nullptr;
    Button* b = nullptr;
};

struct Gesture {
    const char* name;
    // Each step is fed as a frame of its own, in order and with the same finger.
    std::vector<std::pair<glm::vec2, TouchPhase>> steps;
    int clicksA, clicksB;
};

TEST_F(PointerTest, AClickNeedsPressAndReleaseOverTheSameButton) {
    const Gesture gestures[] = {
        {"tap", {{kA, TouchPhase::Began}, {kA, TouchPhase::Ended}}, 1, 0},
        {"press A, release on B", {{kA, TouchPhase::Began}, {kB, TouchPhase::Moved}, {kB, TouchPhase::Ended}}, 0, 0},
        {"press A, release outside", {{kA, TouchPhase::Began}, {kEmpty, TouchPhase::Ended}}, 0, 0},
        {"press outside, release on A", {{kEmpty, TouchPhase::Began}, {kA, TouchPhase::Ended}}, 0, 0},
        {"leave A and come back", {{kA, TouchPhase::Began}, {kEmpty, TouchPhase::Moved}, {kA, TouchPhase::Ended}}, 1, 0},
        {"held", {{kA, TouchPhase::Began}, {kA, TouchPhase::Stationary}, {kA, TouchPhase::Stationary}}, 0, 0},
        {"cancelled", {{kA, TouchPhase::Began}, {kA, TouchPhase::Canceled}}, 0, 0},
    };
    for (const Gesture& g : gestures) {
        ClickCounter ca(*a), cb(*b);
        for (auto& [at, phase] : g.steps) Feed(at, phase);
        // A gesture such as "held" ends with the finger still down, so empty frames release it
        // before the counts are read and the next gesture begins.
        Lift();
        Lift();
        EXPECT_EQ(ca.clicks, g.clicksA) << g.name;
        EXPECT_EQ(cb.clicks, g.clicksB) << g.name;
        // The listeners point to counters that die at the end of this pass; left in place, a click
        // in the next gesture would write to a dead object.
        a->onClick.RemoveAllListeners();
        b->onClick.RemoveAllListeners();
    }
}

TEST_F(PointerTest, ATouchThatVanishesReleasesWithoutClicking) {
    auto* trigger = a->GetGameObject().AddComponent<EventTrigger>();
    int ups = 0;
    trigger->pointerUp.AddListener([&] { ++ups; });
    ClickCounter ca(*a);
    Feed(kA, TouchPhase::Began);
    Lift();  // no touch fed any more: the finger is gone without an end
    Lift();
    // The second empty frame must not repeat the release, so the count is exactly one.
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(ca.clicks, 0);
    // The lost touch must leave nothing behind that would swallow the next full tap.
    Tap(kA);
    EXPECT_EQ(ca.clicks, 1);
}

TEST_F(PointerTest, MouseClicksOnlyWhereThereIsAMouse) {
    for (bool mobile : {false, true}) {
        Input::SetMobilePlatform(mobile);
        ClickCounter ca(*a);
        InputState s;
        s.mousePosition = kA;
        // The mouse has no phases here: press and release come from this flag changing between two
        // frames while the position stays on A.
        s.mouseHeld = true;
        Input::Feed(s);
        runtime->Frame();
        s.mouseHeld = false;
        Input::Feed(s);
        runtime->Frame();
        EXPECT_EQ(ca.clicks, mobile ? 0 : 1) << "mobile " << mobile;
        a->onClick.RemoveAllListeners();
    }
    // The loop ends with the static setting at true, which would otherwise carry over into later
    // tests.
    Input::SetMobilePlatform(false);
}

TEST_F(PointerTest, PointerOverUiTellsAHudTouchFromALookDrag) {
    Feed(kA, TouchPhase::Began);
    EXPECT_TRUE(UiEventSystem::IsPointerOverUI());
    EXPECT_TRUE(UiEventSystem::IsPressOverUI());
    // Moving off the button changes the pointer query, which follows the finger, but not the press
    // query, which remembers where the touch began.
    Feed(kEmpty, TouchPhase::Moved);
    EXPECT_FALSE(UiEventSystem::IsPointerOverUI());
    EXPECT_TRUE(UiEventSystem::IsPressOverUI());  // the press began on the HUD
    Feed(kEmpty, TouchPhase::Ended);
    Lift();
    Feed(kEmpty, TouchPhase::Began);
    EXPECT_FALSE(UiEventSystem::IsPointerOverUI());
    EXPECT_FALSE(UiEventSystem::IsPressOverUI());
    // The overload with a point asks about that point, here button B, while the finger itself is
    // over empty space.
    EXPECT_TRUE(UiEventSystem::IsPointerOverUI(kB));
}

TEST_F(PointerTest, AThrowingListenerIsLoggedAndInputGoesOn) {
    a->onClick.AddListener([] { throw std::runtime_error("boom"); });
    ClickCounter cb(*b);
    // The exception has to be caught inside the frame; if it escaped, it would leave Tap and end
    // the test here.
    Tap(kA);
    EXPECT_TRUE(log->Contains("Exception in Button.OnPointerClick on 'A': boom"));
    Tap(kB);
    EXPECT_EQ(cb.clicks, 1);
}

TEST_F(PointerTest, ATapOnAChildGraphicClicksTheButtonAbove) {
    auto& label = MakeRect("Label", a->GetGameObject(), {0, 0}, {150, 50});
    label.GetGameObject().AddComponent<Text>()->text = "Play";
    ClickCounter ca(*a);
    // The label lies in front of its parent button and is what the raycast finds. The click must
    // therefore climb to the button, and IsClickable must accept a child as the topmost hit.
    EXPECT_EQ(UiQuery::TopmostAt(kA), &label.GetGameObject());
    EXPECT_TRUE(UiQuery::IsClickable(*a));
    Tap(kA);
    EXPECT_EQ(ca.clicks, 1);
}

}  // namespace
