/*
 * Loads a scene from JSON text and drives it with fed touches, so the wiring in the text is tested
 * together with the components it names. A tap on a wheel entry has to pass through the entry's
 * onClick to the wheel, which switches on the mop and the water controls and closes. A touch held
 * on the spray button then goes through the EventTrigger to SprayOnOff and drains the gauge. The
 * steps build on each other, since the spray button starts switched off.
 */
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "game/WaterSprayBtn.h"
#include "tests/game/cleaning/CleaningFixture.h"

using namespace game;

namespace {

// The water controls as a scene file wires them: the wheel's entries bound to its operations,
// the spray button's press and release to SprayOnOff, the bucket button to the wheel's bucket.
constexpr const char* kScene = R"({"objects": [
  {"id": "player", "name": "Player", "components": [
    {"type": "PlayerController", "myDustbin": "dustbin", "myMop": "mop", "mySponge": "sponge", "myWaterBucket": "bucket"}],
   "children": [
    {"id": "dustbin", "name": "Dustbin", "active": false, "components": [{"type": "Dustbin"}]},
    {"id": "mop", "name": "Mop", "active": false, "components": [{"type": "Mop"}, {"type": "Animator"}]},
    {"id": "sponge", "name": "Sponge", "active": false, "components": [{"type": "Sponge"}]},
    {"id": "bucket", "name": "Bucket", "active": false, "components": [{"type": "WaterBucket"}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "wheel", "name": "Wheel", "components": [
      {"type": "RectTransform", "sizeDelta": [400, 400]},
      {"type": "RadialMenu", "radialButtons": ["hand", "bin", "broom", "spongeEntry"],
       "waterSprayBtn": "spray", "waterBtns": ["spray", "gauge"]}],
     "children": [
      {"id": "hand", "name": "Hand", "components": [{"type": "RectTransform", "anchoredPosition": [0, 150]},
        {"type": "Button", "onClick": [{"target": "wheel", "op": "SimpleHand"}]}]},
      {"id": "bin", "name": "Bin", "components": [{"type": "RectTransform", "anchoredPosition": [150, 0]},
        {"type": "Button", "onClick": [{"target": "wheel", "op": "Dustbin"}]}]},
      {"id": "broom", "name": "Broom", "components": [{"type": "RectTransform", "anchoredPosition": [0, -150]},
        {"type": "Button", "onClick": [{"target": "wheel", "op": "Broom"}]}]},
      {"id": "spongeEntry", "name": "SpongeEntry", "components": [{"type": "RectTransform", "anchoredPosition": [-150, 0]},
        {"type": "Button", "onClick": [{"target": "wheel", "op": "Sponge"}]}]}]},
    {"id": "spray", "name": "Spray", "active": false, "components": [
      {"type": "RectTransform", "anchoredPosition": [700, -300], "sizeDelta": [200, 200]},
      {"type": "Image"},
      {"type": "EventTrigger", "pointerDown": [{"target": "spray", "op": "SprayOnOff"}],
                               "pointerUp": [{"target": "spray", "op": "SprayOnOff"}]},
      {"type": "WaterSprayBtn", "mopAnimator": "mop", "mop": "mop", "sponge": "sponge", "fillerImage": "gauge",
       "fillSpeed": 0.25, "waterBucketBtn": "bucketBtn", "waterBucket": "bucket"}]},
    {"id": "gauge", "name": "Gauge", "active": false, "components": [
      {"type": "RectTransform", "anchoredPosition": [700, 0]}, {"type": "Image", "raycastTarget": false}]},
    {"id": "bucketBtn", "name": "BucketButton", "components": [
      {"type": "RectTransform", "anchoredPosition": [-700, -300]},
      {"type": "Button", "onClick": [{"target": "wheel", "op": "WaterBucket"}]}]}]}
]})";

class WheelSceneTest : public cleaningtest::CleaningFixture {
protected:
    // Feeds a single touch in the given phase and then runs one frame for the scene to react to
    // it, so a press and its release take two calls.
    void Touch(glm::vec2 at, engine::TouchPhase phase) {
        engine::InputState s;
        s.touches.push_back({0, at, phase});
        engine::Input::Feed(s);
        runtime->Frame();
    }
    // Runs a frame with an empty input state, so the touch that ended is gone before the test goes
    // on.
    void Lift() {
        engine::Input::Feed({});
        runtime->Frame();
    }
};

TEST_F(WheelSceneTest, ATouchOnTheWheelAndAHeldSprayButtonWashAsTheSceneWiresThem) {
    engine::Input::SetMobilePlatform(true);
    LoadSceneText(kScene, "Wheel");
    // A refused scene leaves no wheel to find, and the last log line then tells why. The empty
    // check keeps back() off an empty list.
    ASSERT_NE(runtime->FindObjectOfType<RadialMenu>(), nullptr) << (log->Texts().empty() ? "" : log->Texts().back());

    // Offsets count from the middle of the screen, (960, 540), with y upwards. The point 140 below
    // it is (960, 400), 10 above the centre of the broom entry at -150.
    Touch({960, 540 - 140}, engine::TouchPhase::Began);
    Touch({960, 540 - 140}, engine::TouchPhase::Ended);
    Lift();
    // The spray object is inactive in the scene text, so finding its component here shows that the
    // tap switched it on.
    auto* spray = runtime->FindObjectOfType<WaterSprayBtn>();
    ASSERT_NE(spray, nullptr) << "the broom entry shows the water controls";
    EXPECT_TRUE(spray->mop->ActiveSelf());
    EXPECT_EQ(runtime->Find("Wheel"), nullptr) << "the wheel closed itself";

    const glm::vec2 button{960 + 700, 540 - 300};
    Touch(button, engine::TouchPhase::Began);
    EXPECT_TRUE(spray->isButtonHeld);
    // At a fillSpeed of 0.25, one second of holding takes the fill from 1 to 0.75. The frames run
    // by the touches drain a little more, which the tolerance of 0.02 takes in.
    Step(1.0);
    Touch(button, engine::TouchPhase::Ended);
    Lift();
    EXPECT_FALSE(spray->isButtonHeld) << "the release lets go";
    EXPECT_NEAR(spray->fillerImage->FillAmount(), 0.75f, 0.02f);
}

}  // namespace
