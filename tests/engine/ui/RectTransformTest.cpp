/*
 * Checks where rectangles land under a screen canvas, how layout groups stack their children, and
 * what the interface pass writes at the end of a frame. Screen positions are pixels from the
 * bottom left corner, with y going up. Results are read in two ways: placement queries such as
 * ScreenRect work from the current fields, without a frame, while a Transform read after
 * runtime->Frame() shows what the pass itself has done. The larger tests run over tables whose
 * expected numbers follow from anchors, pivot and size.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// Positions pass through scaling and rotation in floats, so they get a tolerance of a thousandth
// of a pixel. Rectangles are compared exactly elsewhere.
void ExpectNear(glm::vec2 got, glm::vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

// The size is the span of the anchors on the parent plus sizeDelta, and the rectangle begins at
// minus pivot times size. For "odd pivot", 200 x 80 with the pivot at a quarter and three quarters
// begins at {-50, -60}, and the pivot itself lands at {960 + 40, 540 - 20}. For "stretched with
// margins", the width is 1920 - 100 = 1820.
struct Placement {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    glm::vec2 pivotOnScreen;  // where the pivot lands on a 1920 x 1080 screen
    Rect rect;                // local, relative to the pivot
    glm::vec2 point, local;   // a screen point and its local coordinates
    bool contains;
};

// Left and bottom edges belong to a rectangle, right and top edges do not. The "centre" row hits
// the corner {-100, -50} and is inside, the next row hits x = 100 and is outside. The "top right
// corner" row touches its own pivot, which lies on the two outer edges, and is outside too.
const Placement kPlacements[] = {
    {"centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {960, 540}, {-100, -50, 200, 100}, {860, 490}, {-100, -50}, true},
    {"centre right edge is out", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {960, 540}, {-100, -50, 200, 100}, {1060, 540}, {100, 0}, false},
    {"bottom left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {0, 0, 100, 50}, {109, 69}, {99, 49}, true},
    {"top right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100}, {1910, 1070}, {-100, -100, 100, 100}, {1910, 1070}, {0, 0}, false},
    {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-100, -100}, {960, 540}, {-910, -490, 1820, 980}, {50, 50}, {-910, -490}, true},
    {"stretched margin is out", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-100, -100}, {960, 540}, {-910, -490, 1820, 980}, {49, 540}, {-911, 0}, false},
    {"bottom bar", {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 120}, {960, 0}, {-960, 0, 1920, 120}, {100, 119}, {-860, 119}, true},
    {"odd pivot", {.5f, .5f}, {.5f, .5f}, {.25f, .75f}, {40, -20}, {200, 80}, {1000, 520}, {-50, -60, 200, 80}, {1149, 539}, {149, 19}, true},
};

class RectTransformTest : public testing_support::UiFixture {};

TEST_F(RectTransformTest, PlacementsUnderTheScreenCanvas) {
    GameObject* canvas = MakeCanvas();
    for (const Placement& p : kPlacements) {
        RectTransform& rt = MakeRect(p.name, *canvas, p.anchoredPosition, p.sizeDelta);
        // Anchors and pivot are written after MakeRect, and no frame follows, so the queries below
        // have to work from the fields as they are now.
        rt.anchorMin = p.anchorMin;
        rt.anchorMax = p.anchorMax;
        rt.pivot = p.pivot;
        EXPECT_EQ(rt.GetRect(), p.rect) << p.name;
        // A local position counts from the canvas's pivot, which is the middle of the screen: {10,
        // 20} on the screen is {-950, -520} here.
        ExpectNear(rt.LocalPosition(), p.pivotOnScreen - kCentre, p.name);
        ExpectNear(glm::vec2(rt.GetTransform().Position()), p.pivotOnScreen, p.name);
        glm::vec2 local;
        // Stops the test on failure, as local is compared next and has been given no value of its
        // own.
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, p.point, nullptr, local)) << p.name;
        ExpectNear(local, p.local, p.name);
        EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(rt, p.point), p.contains) << p.name;
    }
}

TEST_F(RectTransformTest, CanvasFollowsTheScreenSize) {
    GameObject* canvas = MakeCanvas();
    RectTransform& corner = MakeRect("Corner", *canvas, {0, 0}, {10, 10});
    // With anchors and pivot in the top right corner, the middle of a 10 x 10 rectangle lies 5
    // pixels in from both edges: 1920 - 5 = 1915. No frame runs after the size change below, so
    // the query has to notice the new screen by itself.
    corner.anchorMin = corner.anchorMax = corner.pivot = {1, 1};
    ExpectNear(corner.ScreenCenter(), {1915, 1075}, "1920 x 1080");
    runtime->SetScreenSize({720, 1280});
    ExpectNear(corner.ScreenCenter(), {715, 1275}, "720 x 1280");
    EXPECT_EQ(RectTransform::Require(*canvas).GetRect(), (Rect{-360, -640, 720, 1280}));
}

TEST_F(RectTransformTest, NestedAndScaledRectangles) {
    GameObject* canvas = MakeCanvas();
    RectTransform& panel = MakeRect("Panel", *canvas, {100, 100}, {400, 200});
    panel.anchorMin = panel.anchorMax = panel.pivot = {0, 0};
    panel.GetTransform().SetLocalScale({2, 2, 1});
    RectTransform& child = MakeRect("Child", panel.GetGameObject(), {0, 0}, {50, 50});

    // The panel's pivot is its bottom left corner, so the middle of its 400 x 200 area is {200,
    // 100}. The panel's scale plays no part in this number.
    ExpectNear(child.LocalPosition(), {200, 100}, "in the parent's space");
    ExpectNear(glm::vec2(child.GetTransform().LocalPosition()), {200, 100}, "the Transform carries it");
    // The panel's corner is at {100, 100} and its scale is 2, so the child's middle is at {100 + 2
    // * 200, 100 + 2 * 100} = {500, 300}, and its side of 50 becomes 100.
    EXPECT_EQ(child.ScreenRect(), (Rect{450, 250, 100, 100}));
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(child, {549, 349}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(child, {551, 300}));

    // Moved by other code (as a tween does): the move is taken over into anchoredPosition and
    // kept relative to the anchors when the parent changes.
    child.GetTransform().SetLocalPosition({300, 150, 0});
    // The pass compares the Transform with the fields and takes the difference over: {300, 150}
    // less the anchor point {200, 100} gives {100, 50}. When the panel grows to 600, the anchor
    // point moves to {300, 100} and the child to {400, 150}.
    Frames(1);
    ExpectNear(child.anchoredPosition, {100, 50}, "taken over");
    panel.sizeDelta = {600, 200};
    ExpectNear(child.LocalPosition(), {400, 150}, "kept from the new centre");
}

// The wheel picks its entry by comparing a touch, converted into the wheel's local space, with
// the entries' local positions; both must be in one space however the wheel is placed.
TEST_F(RectTransformTest, ChildLocalPositionsShareTheParentsLocalSpaceWithScreenPoints) {
    GameObject* canvas = MakeCanvas();
    struct Pose {
        glm::vec2 pivot;
        float rollDegrees;
        float scale;
    };
    // The poses add difficulty step by step: a pivot in the middle, one in the corner, a quarter
    // turn, then an odd pivot with both roll and scale. With the corner pivot the entry's local
    // position is {200 + 50, 200 - 120} = {250, 80}, so code that measures from the wheel's middle
    // passes only the first pose.
    for (Pose pose : {Pose{{.5f, .5f}, 0, 1}, Pose{{0, 0}, 0, 1}, Pose{{0, 0}, 90, 1}, Pose{{.3f, .8f}, 30, 1.5f}}) {
        RectTransform& wheel = MakeRect("Wheel", *canvas, {-200, 100}, {400, 400});
        wheel.pivot = pose.pivot;
        wheel.GetTransform().SetLocalEulerAngles({0, 0, pose.rollDegrees});
        wheel.GetTransform().SetLocalScale(glm::vec3(pose.scale));
        RectTransform& entry = MakeRect("Entry", wheel.GetGameObject(), {50, -120}, {60, 60});
        glm::vec2 local;
        // The entry's middle goes out to the screen through roll and scale and back into the
        // wheel's space. The entry turns about its middle, so the result has to be its own local
        // position.
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(wheel, entry.ScreenCenter(), nullptr, local));
        ExpectNear(local, glm::vec2(entry.GetTransform().LocalPosition()), "roll " + std::to_string(pose.rollDegrees));
        Destroy(&wheel.GetGameObject());
        // A frame follows Destroy, so that the old wheel is gone before the next one is made.
        Frames(1);
    }
}

TEST_F(RectTransformTest, AVerticalLayoutGroupStacksActiveChildrenFromTheTop) {
    GameObject* canvas = MakeCanvas();
    RectTransform& list = MakeRect("List", *canvas, {0, 0}, {600, 800});
    auto* group = list.GetGameObject().AddComponent<VerticalLayoutGroup>();
    // The first two numbers are the left and right margins, the third is the one at the top. The
    // group replaces the buttons' width of 10 with 600 - 20 - 20 = 560, but keeps their heights.
    group->padding = {20, 20, 10, 0};
    group->spacing = 5;
    Button* first = MakeButton("First", list.GetGameObject(), {0, 0}, {10, 100});
    Button* hidden = MakeButton("Hidden", list.GetGameObject(), {0, 0}, {10, 50});
    hidden->GetGameObject().SetActive(false);
    Button* last = MakeButton("Last", list.GetGameObject(), {0, 0}, {10, 80});
    testing_support::ClickCounter firstClicks(*first), lastClicks(*last);

    RectTransform& a = RectTransform::Require(first->GetGameObject());
    RectTransform& c = RectTransform::Require(last->GetGameObject());
    // The list's top is at 940, less 10 of padding, so the first button fills 830 to 930. After
    // the gap of 5 the last one fills 745 to 825, with its middle at 785. If the hidden one
    // counted, the last would sit 55 lower and the tap below would miss it.
    EXPECT_EQ(a.ScreenRect(), (Rect{680, 830, 560, 100}));
    ExpectNear(c.ScreenCenter(), {960, 785}, "after the gap, skipping the inactive entry");
    Tap({960, 785});
    EXPECT_EQ(firstClicks.clicks, 0);
    EXPECT_EQ(lastClicks.clicks, 1);
}

// Each entry added to a group lays out its parents; inside a batch the group places its entries
// once, at the end, and they end up where one-by-one adding would put them: their rectangles,
// and after the frame's interface pass the Transforms of everything in them.
TEST_F(RectTransformTest, ABatchOfNewEntriesIsArrangedOnceAtItsEnd) {
    GameObject* canvas = MakeCanvas();
    RectTransform& list = MakeRect("List", *canvas, {0, 0}, {600, 800});
    auto* group = list.GetGameObject().AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    // The group is laid out once before its count is read, so that only arrangements made from
    // here on are compared.
    list.UpdateLayout();
    const int before = group->Arrangements();
    std::vector<RectTransform*> entries, labels;
    {
        // The batch lasts as long as this block. Its end arranges the group, which is why the
        // count is checked once just inside the block and once just after it.
        VerticalLayoutGroup::Batch batch(list.GetGameObject());
        for (int i = 0; i < 50; ++i) {
            entries.push_back(&MakeRect("Entry" + std::to_string(i), list.GetGameObject(), {0, 0}, {10, 40}));
            RectTransform& label = MakeRect("Label", entries.back()->GetGameObject(), {0, 0}, {0, 0});
            // Anchors on opposite corners and a size of zero make the label fill its entry, so it
            // can only be right once the entry has its final width of 600.
            label.anchorMin = {0, 0};
            label.anchorMax = {1, 1};
            labels.push_back(&label);
        }
        EXPECT_EQ(group->Arrangements(), before);
    }
    EXPECT_EQ(group->Arrangements(), before + 1);
    runtime->Frame();
    for (int i = 0; i < 50; ++i) {
        // An entry takes 40 in height plus the gap of 10. Entry 3 has its top at 940 - 150 = 790
        // and its middle at 770. The last ones lie below the screen and are placed like the
        // others.
        const float top = 940.0f - 50.0f * static_cast<float>(i);
        ExpectNear(glm::vec2(labels[static_cast<size_t>(i)]->GetTransform().Position()), {960, top - 20}, "label " + std::to_string(i));
        EXPECT_EQ(entries[static_cast<size_t>(i)]->ScreenRect(), (Rect{660, top - 40, 600, 40})) << i;
        EXPECT_EQ(labels[static_cast<size_t>(i)]->ScreenRect(), (Rect{660, top - 40, 600, 40})) << i;
    }
    // A batch over an object without a group holds nothing.
    VerticalLayoutGroup::Batch none(*canvas);
}

// A list laid out by the interface pass alone (no placement query, which would lay out on its
// own): whatever game code changed between two frames, the frame's end puts every rectangle
// where its fields say. The list is 600 x 800 in the middle of the screen (x 660..1260, top at
// 940), its three entries 100 high with 10 between them, each with a badge at its left edge.
struct ListParts {
    RectTransform* list;
    VerticalLayoutGroup* group;
    // The two run in step: badges[i] is a child of entries[i]. A change may destroy an entry,
    // after which neither pointer of that pair may be used.
    std::vector<RectTransform*> entries, badges;
};

// The change runs between two frames, and the positions are those expected after it. A row has to
// give nullopt for an entry it destroys, since the test follows each pointer whose position is
// given.
struct ListChange {
    const char* name;
    std::function<void(ListParts&)> change;
    // Screen positions of the pivots after the frame; nullopt where the object is not looked at.
    std::optional<glm::vec2> entry[3];
    // Only the middle entry's badge is looked at, as it shows whether children follow when their
    // parent is moved or resized by the group.
    std::optional<glm::vec2> badge1;
    bool heldDuringTheFrame = false;  // a batch holds the group while the frame runs
};

// With nothing changed, the entries' middles are at 940 - 50 = 890, then 780 and 670, and a badge
// sits at 660 + 15 = 675. If the first entry grows to 200, its middle drops to 840 and the next
// one's top to 730, which gives 680 and 570. Widening the list to 800 moves its left edge to 560
// and the badge to 575. A badge anchored to the right edge instead lands at 1260 + 15 = 1275.
const ListChange kListChanges[] = {
    {"nothing", [](ListParts&) {}, {glm::vec2{960, 890}, glm::vec2{960, 780}, glm::vec2{960, 670}}, glm::vec2{675, 780}},
    {"an entry's height written by game code moves the ones below",
     [](ListParts& l) { l.entries[0]->sizeDelta.y = 200; },
     {glm::vec2{960, 840}, glm::vec2{960, 680}, glm::vec2{960, 570}}, glm::vec2{675, 680}},
    {"a wider list widens its entries, and their children follow",
     [](ListParts& l) { l.list->sizeDelta = {800, 800}; },
     {glm::vec2{960, 890}, glm::vec2{960, 780}, glm::vec2{960, 670}}, glm::vec2{575, 780}},
    {"the list's anchoredPosition written", [](ListParts& l) { l.list->anchoredPosition = {100, 0}; },
     {glm::vec2{1060, 890}, glm::vec2{1060, 780}, glm::vec2{1060, 670}}, glm::vec2{775, 780}},
    {"the list's transform moved by game code is taken back",
     [](ListParts& l) { l.list->GetTransform().SetLocalPosition({100, 50, 0}); },
     {glm::vec2{1060, 940}, glm::vec2{1060, 830}, glm::vec2{1060, 720}}, glm::vec2{775, 830}},
    {"a badge's transform moved by game code stays where it was put",
     [](ListParts& l) { l.badges[1]->GetTransform().SetLocalPosition({-280, 7, 0}); },
     {glm::vec2{960, 890}, glm::vec2{960, 780}, glm::vec2{960, 670}}, glm::vec2{680, 787}},
    {"a badge's anchors written", [](ListParts& l) { l.badges[1]->anchorMin = l.badges[1]->anchorMax = {1, 0.5f}; },
     {glm::vec2{960, 890}, glm::vec2{960, 780}, glm::vec2{960, 670}}, glm::vec2{1275, 780}},
    {"an entry's pivot written", [](ListParts& l) { l.entries[1]->pivot = {0, 1}; },
     {glm::vec2{960, 890}, glm::vec2{660, 830}, glm::vec2{960, 670}}, glm::vec2{675, 780}},
    {"an entry switched off gives up its place", [](ListParts& l) { l.entries[1]->GetGameObject().SetActive(false); },
     {glm::vec2{960, 890}, std::nullopt, glm::vec2{960, 780}}, std::nullopt},
    {"a destroyed entry gives up its place", [](ListParts& l) { Destroy(&l.entries[0]->GetGameObject()); },
     {std::nullopt, glm::vec2{960, 890}, glm::vec2{960, 780}}, glm::vec2{675, 890}},
    // A switched-off canvas hides its branch from the pass, but the group still keeps its place.
    {"an entry under a switched-off canvas keeps its place and is not laid out",
     [](ListParts& l) {
         // The group reckons with the new height of 200: this entry would fill 630 to 830, so the
         // one below has its top at 620 and its middle at 570. The entry's own Transform stays at
         // 780, not the 730 its fields now ask for, because the pass does not go into its branch.
         l.entries[1]->GetGameObject().AddComponent<Canvas>()->SetEnabled(false);
         l.entries[1]->sizeDelta.y = 200;
     },
     {glm::vec2{960, 890}, glm::vec2{960, 780}, glm::vec2{960, 570}}, glm::vec2{675, 780}},
    {"the group's spacing written", [](ListParts& l) { l.group->spacing = 20; },
     {glm::vec2{960, 890}, glm::vec2{960, 770}, glm::vec2{960, 650}}, glm::vec2{675, 770}},
    {"a switched-off group leaves the entries' fields alone",
     [](ListParts& l) {
         // With no group at work the first entry grows evenly about its pivot in the middle, so no
         // pivot moves, not even its own. An arrangement would have put them at 840, 680 and 570.
         l.group->SetEnabled(false);
         l.entries[0]->sizeDelta.y = 200;
     },
     {glm::vec2{960, 890}, glm::vec2{960, 780}, glm::vec2{960, 670}}, glm::vec2{675, 780}},
    {"a held group leaves the entries' fields alone", [](ListParts& l) { l.entries[0]->sizeDelta.y = 200; },
     {glm::vec2{960, 890}, glm::vec2{960, 780}, glm::vec2{960, 670}}, glm::vec2{675, 780}, true},
};

TEST_F(RectTransformTest, TheFramesPassLaysOutWhatGameCodeChangedSinceTheLastFrame) {
    // Every change gets its own canvas and list, so none builds on what another left behind.
    for (const ListChange& c : kListChanges) {
        GameObject* canvas = MakeCanvas();
        ListParts l;
        l.list = &MakeRect("List", *canvas, {0, 0}, {600, 800});
        l.group = l.list->GetGameObject().AddComponent<VerticalLayoutGroup>();
        l.group->spacing = 10;
        for (int i = 0; i < 3; ++i) {
            l.entries.push_back(&MakeRect("Entry" + std::to_string(i), l.list->GetGameObject(), {0, 0}, {10, 100}));
            RectTransform& badge = MakeRect("Badge", l.entries.back()->GetGameObject(), {15, 0}, {50, 50});
            // Anchors and pivot in the middle of the entry's left edge tie the badge to that edge,
            // which makes a change of the entry's width visible.
            badge.anchorMin = badge.anchorMax = badge.pivot = {0, 0.5f};
            l.badges.push_back(&badge);
        }
        runtime->Frame();  // laid out once before the change, so that only the change is new
        // An optional lets the hold begin only after the first layout, and only for the rows that
        // ask for it, and lets it be ended by hand below.
        std::optional<VerticalLayoutGroup::Batch> batch;
        if (c.heldDuringTheFrame) batch.emplace(l.list->GetGameObject());
        c.change(l);
        // Reads the Transform on purpose: ScreenRect or another placement query would lay the list
        // out itself and hide a pass that did nothing.
        auto pivot = [](RectTransform* r) { return glm::vec2(r->GetTransform().Position()); };
        for (int frame = 1; frame <= 2; ++frame) {  // a second pass over the same fields moves nothing
            runtime->Frame();
            const std::string at = std::string(c.name) + ", frame " + std::to_string(frame);
            for (size_t i = 0; i < 3; ++i)
                if (c.entry[i]) ExpectNear(pivot(l.entries[i]), *c.entry[i], at + ": entry " + std::to_string(i));
            if (c.badge1) ExpectNear(pivot(l.badges[1]), *c.badge1, at + ": badge 1");
        }
        // The hold ends while the list still exists, ahead of the Destroy that takes the list
        // away.
        batch.reset();
        Destroy(canvas);
        runtime->Frame();
    }
}

// The pass shows each selectable's state on its graphic every frame, whatever changed it.
TEST_F(RectTransformTest, TheFramesPassTintsSelectablesForTheirStateAsItChanges) {
    GameObject* canvas = MakeCanvas();
    RectTransform& panel = MakeRect("Panel", *canvas, {0, 0}, {600, 400});
    auto* group = panel.GetGameObject().AddComponent<CanvasGroup>();
    Button* button = MakeButton("Button", panel.GetGameObject(), {0, 0});
    Graphic* g = button->targetGraphic.Get();
    // The graphic is followed in every step, so the test cannot go on without one.
    ASSERT_NE(g, nullptr);
    // A copy from before the steps: one of them writes a new disabled colour into the button, and
    // the expected colours must not change with it.
    const ColorBlock colors = button->colors;
    struct Step {
        const char* name;
        std::function<void()> change;
        glm::vec4 tint;
    };
    // The steps build on each other and have to stay in this order. The new disabled colour shows
    // only because the button was switched off in the step before it, and the last step has to
    // make the button interactable again before it can test the group alone.
    const Step steps[] = {
        {"at first", [] {}, colors.normalColor},
        {"group not interactable", [&] { group->interactable = false; }, colors.disabledColor},
        {"group interactable again", [&] { group->interactable = true; }, colors.normalColor},
        {"tint written by game code", [&] { g->tint = {0, 0, 0, 0}; }, colors.normalColor},
        {"button not interactable", [&] { button->interactable = false; }, colors.disabledColor},
        {"a new disabled colour", [&] { button->colors.disabledColor = {1, 0, 0, 1}; }, glm::vec4{1, 0, 0, 1}},
        {"button interactable, group switched off", [&] {
             // The group still says it is not interactable, but a switched-off group has no say,
             // so the button shows its normal colour.
             button->interactable = true;
             group->interactable = false;
             group->SetEnabled(false);
         }, colors.normalColor},
    };
    for (const Step& s : steps) {
        s.change();
        runtime->Frame();
        EXPECT_EQ(g->tint, s.tint) << s.name;
    }
}

TEST_F(RectTransformTest, ARectangleSeenEdgeOnHasNoLocalPoint) {
    GameObject* canvas = MakeCanvas();
    RectTransform& card = MakeRect("Card", *canvas, {0, 0}, {100, 100});
    // After a quarter turn about the vertical axis the card's plane runs along the line of sight,
    // so a screen point matches no single point on it. The conversion reports failure, and local
    // must not be read after it.
    card.GetTransform().SetLocalEulerAngles({0, 90, 0});
    glm::vec2 local;
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(card, kCentre, nullptr, local));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(card, kCentre));
}

}  // namespace
