/*
 * Checks the lifetime of the static AdController instance: the first controller claims it, a
 * second one gives way, a scene change leaves it alone, and destroying its object empties it.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "kit/AdController.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

class AdControllerTest : public flowtest::FlowFixture {};

TEST_F(AdControllerTest, TheFirstControllerIsTheInstanceUntilItsObjectIsDestroyed) {
    Build({{"A", flowtest::PlainScene("AMarker")}, {"B", flowtest::PlainScene("BMarker")}});
    Open("A");
    EXPECT_FALSE(kit::AdController::instance) << "no controller lives";
    auto& first = AddAdController();
    EXPECT_EQ(kit::AdController::instance.Get(), &first);

    engine::GameObject* second = engine::GameObject::Create("SecondController");
    second->AddComponent<flowtest::RecordingAdController>();
    // The second controller gets a frame to remove its own object before the count below is taken.
    Frames(1);
    EXPECT_EQ(kit::AdController::instance.Get(), &first);
    EXPECT_EQ(CountNamed("SecondController"), 0) << "a later controller removes its own object";

    Open("B");
    EXPECT_EQ(kit::AdController::instance.Get(), &first) << "the controller survives scene loads";
    engine::Destroy(&first.GetGameObject());
    Frames(1);
    EXPECT_FALSE(kit::AdController::instance);
}

}  // namespace
