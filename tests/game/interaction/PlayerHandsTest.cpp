/*
 * Checks how the two hand slots of PlayerController, one for an object and one for a body, share
 * the single place and drop buttons, and how body zones open and close. Tests plant a stray
 * listener on a button and then read its visibility and listener count, which tells a cleared
 * button from an untouched one. Picks and looks go through the fixture, so the slots fill as they
 * would in play. The slots and zones are reached through static calls, while the scene is loaded
 * anew for each test.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/world/Collider.h"
#include "game/DeadBody.h"
#include "game/DeadBodyDrop.h"
#include "game/PlayerController.h"
#include "game/SimpleObjectPicker.h"
#include "tests/game/interaction/GameFixture.h"

namespace {

using game::PlayerController;
using gametest::Around;

class PlayerHandsTest : public gametest::GameFixture {
protected:
    void SetUp() override { Load(gametest::CarryScene()); }
    // Shows a button with one stray listener, as some earlier wiring might have left it.
    void Preset(const std::string& button, bool shown) {
        // The planted listener does nothing when called; it is there to be counted. Zero
        // afterwards means that the button was cleared, one that it was left alone or that its
        // listener was replaced.
        Obj(button)->SetActive(shown);
        Get<engine::Button>(button)->onClick.AddListener([] {});
    }
    bool ColliderOn(const std::string& name) { return Get<engine::Collider>(name)->IsEnabled(); }
};

TEST_F(PlayerHandsTest, ASpotWithNothingInHandOffersNoPlaceAndLeavingItClearsThePlaceButton) {
    // The spot is normally hidden until its object has been picked, so it is switched on by hand
    // to be looked at with an empty hand.
    Obj("LampSpot")->SetActive(true);
    LookAt("LampSpot");
    EXPECT_FALSE(Active("PlaceBtn"));
    EXPECT_FALSE(log->Contains("Here"));
    // Set up while the spot is in view, so that looking away is the step that has to hide the
    // button and remove its listener.
    Preset("PlaceBtn", true);
    LookAt(Around(200));
    EXPECT_FALSE(Active("PlaceBtn"));
    EXPECT_EQ(Listeners("PlaceBtn"), 0);
}

// The parameter tells whether the place button was visible before the look, since a mismatched
// spot must neither show nor hide it.
class MismatchedSpotTest : public PlayerHandsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MismatchedSpotTest, LeavesThePlaceButtonAsItWas) {
    bool shownBefore = GetParam();
    Pick("Lamp");
    Obj("ClockSpot")->SetActive(true);
    Preset("PlaceBtn", shownBefore);
    LookAt("ClockSpot");
    // The spot is recorded as the current one even though it does not fit the lamp; only the offer
    // to place is withheld.
    EXPECT_EQ(PlayerController::CurrentObjectDroper(), Get<game::SimpleObjectDroper>("ClockSpot"));
    EXPECT_EQ(Active("PlaceBtn"), shownBefore);
    // A matching spot also ends with one listener, so this count alone does not rule out an offer.
    // The unchanged visibility and the missing "Here" line complete the proof.
    EXPECT_EQ(Listeners("PlaceBtn"), 1);
    EXPECT_FALSE(log->Contains("Here"));
}

INSTANTIATE_TEST_SUITE_P(PlaceButton, MismatchedSpotTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Shown" : "Hidden"; });

TEST_F(PlayerHandsTest, AMatchingSpotOffersPlaceWithOneListener) {
    Pick("Lamp");
    LookAt("LampSpot");
    EXPECT_TRUE(Active("PlaceBtn"));
    EXPECT_EQ(Listeners("PlaceBtn"), 1);
    EXPECT_EQ(log->Count("Here"), 1);
}

TEST_F(PlayerHandsTest, DroppingWhileLookingAtASpotSwitchesThatSpotOff) {
    Pick("Lamp");
    ASSERT_TRUE(Active("LampSpot"));
    LookAt("LampSpot");
    Tap("DropBtn");
    EXPECT_FALSE(Active("LampSpot"));
    EXPECT_EQ(PlayerController::CurrentObjectPicker(), nullptr);
    EXPECT_FALSE(Active("DropBtn"));
    EXPECT_EQ(Listeners("DropBtn"), 0);
    // The drop switches the spot off at once, but the place button goes only when the next frame
    // finds that the spot is no longer in view.
    Frames(1);
    EXPECT_FALSE(Active("PlaceBtn"));  // the switched-off spot is no longer looked at
}

struct EmptyWrite {
    const char* slot;
    // A plain function pointer is enough here because the lambdas below capture nothing.
    void (*write)();
};

class EmptyWriteTest : public PlayerHandsTest, public ::testing::WithParamInterface<EmptyWrite> {};

TEST_P(EmptyWriteTest, LeavesTheDropButtonUntouched) {
    // Nothing is held at this point, so writing null changes no slot. The button must then keep
    // both its visibility and its listener, which may belong to the other slot.
    Preset("DropBtn", true);
    GetParam().write();
    EXPECT_TRUE(Active("DropBtn"));
    EXPECT_EQ(Listeners("DropBtn"), 1);
}

INSTANTIATE_TEST_SUITE_P(Slots, EmptyWriteTest,
                         ::testing::Values(EmptyWrite{"ObjectPicker", [] { PlayerController::SetCurrentObjectPicker(nullptr); }},
                                           EmptyWrite{"DeadBody", [] { PlayerController::SetCurrentDeadBody(nullptr); }}),
                         [](const auto& info) { return std::string(info.param.slot); });

class BodyOverObjectTest : public PlayerHandsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BodyOverObjectTest, TheDropButtonServesTheBodyAndTheObjectStaysInHand) {
    bool place = GetParam();
    Pick("Lamp");
    // A held object does not block taking a body, unlike a second object, because the two use
    // separate slots.
    Pick("Body");
    ASSERT_EQ(PlayerController::CurrentDeadBody(), Get<game::DeadBody>("Body"));
    // The body's listener replaces the lamp's instead of joining it; with both attached, one tap
    // would let go of both.
    EXPECT_EQ(Listeners("DropBtn"), 1);
    if (place) {
        LookAt("Zone2");
        Tap("PlaceBtn");
        Step(0.6);
        EXPECT_TRUE(Get<game::DeadBody>("Body")->isPlaced);
    } else {
        Tap("DropBtn");
        EXPECT_EQ(Obj("Body")->GetTransform().Parent(), nullptr);  // back where the scene had it
    }
    EXPECT_EQ(PlayerController::CurrentDeadBody(), nullptr);
    EXPECT_FALSE(Active("DropBtn"));
    EXPECT_EQ(Listeners("DropBtn"), 0);
    EXPECT_EQ(PlayerController::CurrentObjectPicker(), Get<game::SimpleObjectPicker>("Lamp"));
    EXPECT_EQ(Obj("Lamp")->GetTransform().Parent(), &Obj("Hand")->GetTransform());
}

INSTANTIATE_TEST_SUITE_P(BodyLetGo, BodyOverObjectTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Placed" : "Dropped"; });

TEST_F(PlayerHandsTest, APlacedZoneStaysOffWhenABodyIsTakenButEveryZoneGoesOffOnDrop) {
    // Puts the zone into the state that an earlier placing leaves behind, without carrying a body
    // there first.
    Get<game::DeadBodyDrop>("Zone1")->isPlaced = true;
    Obj("Zone1")->SetActive(false);
    Pick("Body");
    EXPECT_FALSE(Active("Zone1"));
    EXPECT_FALSE(Active("Zone1Marker"));
    EXPECT_FALSE(ColliderOn("Zone1"));
    EXPECT_TRUE(Active("Zone2"));
    EXPECT_TRUE(Active("Zone2Marker"));
    EXPECT_TRUE(ColliderOn("Zone2"));
    // The list holds open zones only: of the two in the scene, the placed one is left out.
    ASSERT_EQ(PlayerController::DeadBodyFinals().size(), 1u);

    // Turned on by hand so that the drop has something to switch off. It shows that the drop goes
    // through all zones, including the placed one that the open list omits.
    Obj("Zone1Marker")->SetActive(true);
    Get<engine::Collider>("Zone1")->SetEnabled(true);
    Tap("DropBtn");
    for (const char* zone : {"Zone1", "Zone2"}) {
        EXPECT_FALSE(Active(std::string(zone) + "Marker")) << zone;
        EXPECT_FALSE(ColliderOn(zone)) << zone;
    }
}

TEST_F(PlayerHandsTest, PlacingABodySwitchesEveryZoneOffAndLeavesThePlacedOneOutNextTime) {
    Pick("Body");
    LookAt("Zone2");
    EXPECT_EQ(log->Count("Here"), 1);
    Tap("PlaceBtn");
    // Read without a Step after the tap: a zone is marked as placed by the press, with no wait for
    // a move.
    EXPECT_TRUE(Get<game::DeadBodyDrop>("Zone2")->isPlaced);
    EXPECT_TRUE(log->Contains("Is it here?"));
    EXPECT_FALSE(Active("PlaceBtn"));
    EXPECT_FALSE(Active("DropBtn"));
    for (const char* zone : {"Zone1", "Zone2"}) {
        EXPECT_FALSE(Active(std::string(zone) + "Marker")) << zone;
        EXPECT_FALSE(ColliderOn(zone)) << zone;
    }
    std::vector<game::DeadBodyDrop*> open = PlayerController::DeadBodyFinals();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0], Get<game::DeadBodyDrop>("Zone1"));
}

}  // namespace
