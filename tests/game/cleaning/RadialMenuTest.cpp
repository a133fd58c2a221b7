/*
 * Tests the tool wheel: how touch and mouse select and activate an entry, and which tools each
 * entry switches. Pointer positions are offsets from the wheel's centre, and the entries lie above
 * (0), right (1), below (2) and left (3) of it. A press or a movement inside the touchable area
 * selects the nearest entry, and letting go activates that selection. The entry tests use a bare
 * wheel of their own and call each entry by name through reflection.
 */
#include <gtest/gtest.h>

#include "engine/core/Reflection.h"
#include "tests/game/cleaning/WheelFixture.h"

using namespace game;
using engine::TouchPhase;

namespace {

class RadialMenuTest : public cleaningtest::WheelFixture {
protected:
    void SetUp() override { BuildWheel(); }
};

TEST_F(RadialMenuTest, ATouchSelectsTheNearestEntryAndItsEndActivatesIt) {
    engine::Input::SetMobilePlatform(true);
    Touch({140, 10}, TouchPhase::Began);
    EXPECT_EQ(wheel->selectedIndex, 1);
    EXPECT_TRUE(wheel->isTouching);
    EXPECT_EQ(Highlights(), "0100");
    EXPECT_EQ(wheel->currentItem->sprite, wheel->itemSprites[1]);
    EXPECT_EQ(wheel->currentItem1->sprite, wheel->itemSprites[1]);
    EXPECT_EQ(wheel->touchPosition, kCentre + glm::vec2(140, 10));

    Touch({10, -160}, TouchPhase::Moved);
    EXPECT_EQ(wheel->selectedIndex, 2);
    // This point is nearest to entry 3, so a selection that stays at 2 shows that the touch's
    // phase counts and not just its position.
    Touch({-150, 0}, TouchPhase::Stationary);
    EXPECT_EQ(wheel->selectedIndex, 2) << "a stationary touch selects nothing";
    EXPECT_TRUE(activated.empty());

    Touch({-150, 0}, TouchPhase::Ended);
    EXPECT_EQ(activated, std::vector<int>{2}) << "the end activates the selection, not the point";
    EXPECT_FALSE(wheel->isTouching);
    EXPECT_EQ(Highlights(), "0010");
}

TEST_F(RadialMenuTest, ATouchOutsideTheAreaNeitherSelectsNorActivates) {
    engine::Input::SetMobilePlatform(true);
    Touch({-350, 0}, TouchPhase::Began);  // left of the area, nearest to the left entry
    EXPECT_EQ(wheel->selectedIndex, 0);
    EXPECT_FALSE(wheel->isTouching);
    Touch({-350, 0}, TouchPhase::Ended);
    EXPECT_TRUE(activated.empty());

    Touch({150, 0}, TouchPhase::Began);
    // A touch that began inside and slid out keeps entry 1 selected although entry 2 is nearer,
    // while its position is still recorded.
    Touch({0, -320}, TouchPhase::Moved);
    EXPECT_EQ(wheel->selectedIndex, 1);
    Touch({0, -320}, TouchPhase::Ended);
    EXPECT_TRUE(activated.empty()) << "an end outside the area activates nothing";
    EXPECT_TRUE(wheel->isTouching);
    EXPECT_EQ(wheel->touchPosition, kCentre + glm::vec2(0, -320));
}

// Differs from a touch, whose end outside the area activates nothing: for the mouse it is enough
// that the press was inside before.
TEST_F(RadialMenuTest, AMousePressDraggedOutOfTheAreaStillActivatesTheLastSelection) {
    Mouse({-140, 20}, true);
    EXPECT_EQ(wheel->selectedIndex, 3);
    EXPECT_TRUE(wheel->isTouching);
    Mouse({0, -400}, true);  // outside, nearest to the lower entry
    EXPECT_EQ(wheel->selectedIndex, 3);
    Mouse({0, -400}, false);
    EXPECT_EQ(activated, std::vector<int>{3});
    EXPECT_FALSE(wheel->isTouching);
    Mouse({0, -400}, false);
    EXPECT_EQ(activated.size(), 1u) << "a release fires once";
}

TEST_F(RadialMenuTest, AMousePressThatNeverEnteredTheAreaActivatesNothing) {
    Mouse({400, 0}, true);
    Mouse({400, 0}, false);
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(wheel->touchPosition, kCentre + glm::vec2(400, 0));
}

TEST_F(RadialMenuTest, EachPlatformReadsOnlyItsOwnPointer) {
    // Both pointers are down at once and aim at different entries, the mouse at 1 and the touch at
    // 2, so the selection tells which of them was read.
    engine::InputState s;
    s.mouseHeld = true;
    s.mousePosition = kCentre + glm::vec2(150, 0);
    s.touches.push_back({0, kCentre + glm::vec2(0, -150), TouchPhase::Began});
    engine::Input::Feed(s);
    runtime->Frame();
    EXPECT_EQ(wheel->selectedIndex, 1) << "the desktop reads the mouse";

    engine::Input::SetMobilePlatform(true);
    engine::Input::Feed(s);
    runtime->Frame();
    EXPECT_EQ(wheel->selectedIndex, 2) << "a phone reads the touch";
}

TEST_F(RadialMenuTest, WithoutAnAreaTheWholeScreenTakesInput) {
    wheel->touchableArea = nullptr;
    Mouse({-700, 0}, true);
    EXPECT_EQ(wheel->selectedIndex, 3);
    Mouse({-700, 0}, false);
    EXPECT_EQ(activated, std::vector<int>{3});
}

// at is the offset from the centre, selected the lowest index among the entries equally near to
// it.
struct TieCase {
    glm::vec2 at;
    int selected;
};
class RadialMenuTieTest : public RadialMenuTest, public ::testing::WithParamInterface<TieCase> {};

TEST_P(RadialMenuTieTest, OfEquallyNearEntriesTheEarlierOneIsSelected) {
    // Starts from 3, an index that no case expects, so a press that selects nothing fails.
    wheel->selectedIndex = 3;
    Mouse(GetParam().at, true);
    EXPECT_EQ(wheel->selectedIndex, GetParam().selected);
}

// (0, 0) is equally far from all four entries, so 0 wins. (75, -75) ties 1 with 2, (-75, -75) ties
// 2 with 3, and (-75, 75) ties 0 with 3.
INSTANTIATE_TEST_SUITE_P(Ties, RadialMenuTieTest,
                         ::testing::Values(TieCase{{0, 0}, 0}, TieCase{{75, -75}, 1}, TieCase{{-75, -75}, 2},
                                           TieCase{{-75, 75}, 0}));

TEST_F(RadialMenuTest, ActivateButtonFiresOnlyEntriesInRange) {
    // Four entries make 0 to 3 valid, so -1 and 4 are the nearest indexes beyond either end.
    for (int index : {-1, 4, 100}) wheel->ActivateButton(index);
    EXPECT_TRUE(activated.empty());
    wheel->ActivateButton(3);
    wheel->ActivateButton(0);
    EXPECT_EQ(activated, (std::vector<int>{3, 0}));
}

TEST_F(RadialMenuTest, ASelectionBeyondTheParallelListsIsNotHighlighted) {
    // Leaves three highlights and three sprites beside four entries, so index 3 is valid for the
    // wheel but not for these lists. The negative index must be passed over as well.
    wheel->selector.pop_back();
    wheel->itemSprites.pop_back();
    wheel->selectedIndex = 3;
    runtime->Frame();
    EXPECT_EQ(Highlights(), "000");
    wheel->selectedIndex = -2;
    runtime->Frame();
    EXPECT_EQ(Highlights(), "000");
}

// Each entry's tool switches, from everything on and from everything off.
struct EntryCase {
    // Name of the operation to look up; it also becomes the name of the test case.
    const char* entry;
    bool dustbin, mop, sponge, bucket, water;
};
class RadialMenuEntryTest : public cleaningtest::CleaningFixture, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(RadialMenuEntryTest, AnEntrySwitchesTheToolsAndClosesTheWheel) {
    const EntryCase c = GetParam();
    Player player = MakePlayer();
    auto* wheel = engine::GameObject::Create("Wheel")->AddComponent<RadialMenu>();
    std::vector<engine::GameObject*> water{engine::GameObject::Create("Spray"), engine::GameObject::Create("Gauge")};
    for (auto* w : water) wheel->waterBtns.push_back(w);
    const engine::Operation* op = engine::TypeOf<RadialMenu>().FindOperation(c.entry);
    ASSERT_NE(op, nullptr);

    // Two starts catch a switch that is not touched at all: for Broom, a mop left alone would look
    // right when everything was on, but fail when everything was off.
    for (bool start : {true, false}) {
        for (engine::Component* tool : std::initializer_list<engine::Component*>{player.dustbin, player.mop, player.sponge, player.bucket})
            tool->GetGameObject().SetActive(start);
        player.dustbin->isPickedUp = start;
        for (auto* w : water) w->SetActive(start);
        // Each entry closes the wheel, so it has to be opened again for the second round.
        wheel->GetGameObject().SetActive(true);

        op->Call(*wheel, {});
        EXPECT_EQ(player.dustbin->GetGameObject().ActiveSelf(), c.dustbin) << c.entry << " from " << start;
        EXPECT_EQ(player.dustbin->isPickedUp, c.dustbin) << c.entry << " from " << start;
        EXPECT_EQ(player.mop->GetGameObject().ActiveSelf(), c.mop) << c.entry << " from " << start;
        EXPECT_EQ(player.sponge->GetGameObject().ActiveSelf(), c.sponge) << c.entry << " from " << start;
        EXPECT_EQ(player.bucket->GetGameObject().ActiveSelf(), c.bucket) << c.entry << " from " << start;
        for (auto* w : water) EXPECT_EQ(w->ActiveSelf(), c.water) << c.entry << " from " << start;
        EXPECT_FALSE(wheel->GetGameObject().ActiveSelf()) << c.entry << " closes the wheel";
        // Of the five entries only WaterBucket may leave a SetFill call pending.
        EXPECT_EQ(wheel->IsInvoking("SetFill"), std::string(c.entry) == "WaterBucket");
    }
}

// The entry names can serve as test names because they consist of letters; gtest does not accept
// blanks or punctuation there.
INSTANTIATE_TEST_SUITE_P(Entries, RadialMenuEntryTest,
                         ::testing::Values(EntryCase{"SimpleHand", false, false, false, false, false},
                                           EntryCase{"Dustbin", true, false, false, false, false},
                                           EntryCase{"Broom", false, true, false, false, true},
                                           EntryCase{"Sponge", false, false, true, false, true},
                                           EntryCase{"WaterBucket", false, false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.entry); });

}  // namespace
