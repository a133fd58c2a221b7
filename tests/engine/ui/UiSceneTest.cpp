/*
 * Loads interface scenes from JSON text and checks that layout, event bindings and field errors
 * come out as written. A small component registered for these tests receives the calls: a tap on
 * the button or slider travels through the binding in the scene to one of its operations, and the
 * test reads the stored result.
 */
#include <gtest/gtest.h>

#include "engine/core/Reflection.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiQuery.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// A scene component with operations for the interface to call.
class Tally final : public Component {
public:
    int count = 0;
    float last = 0;
    void Add() { ++count; }
    void Take(float v) { last = v; }
    // These names are what the "op" entries in the scene refer to. Take accepts a float, so it can
    // receive the slider's value.
    static void Reflect(TypeBuilder<Tally>& t) { t.Op("Add", &Tally::Add).Op("Take", &Tally::Take); }
};

class UiSceneTest : public testing_support::UiFixture {
protected:
    // The type must be registered before a scene that names "Tally" is loaded.
    void SetUp() override { Registry::Register<Tally>("Tally"); }
};

// Bindings find their target by "id", not by "name". The entry marked dynamic passes on the
// event's own value.
constexpr const char* kScene = R"({
  "objects": [
    {"id": "tally", "name": "Tally", "components": [{"type": "Tally"}]},
    {"id": "hud", "name": "HUD", "components": [{"type": "Canvas", "sortingOrder": 2}], "children": [
      {"name": "PlayButton", "components": [
        {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
         "anchoredPosition": [-20, 20], "sizeDelta": [300, 120]},
        {"type": "Image", "color": [0.2, 0.6, 1], "imageType": "Filled"},
        {"type": "Button", "onClick": [{"target": "tally", "op": "Add"}]}
      ], "children": [
        {"name": "PlayLabel", "components": [
          {"type": "Text", "text": "Play", "fontSize": 40, "alignment": "MiddleCenter"}]}
      ]},
      {"name": "Volume", "components": [
        {"type": "RectTransform", "sizeDelta": [1000, 40]},
        {"type": "Image"},
        {"type": "Slider", "maxValue": 4, "value": 9,
         "onValueChanged": [{"target": "tally", "op": "Take", "dynamic": true}]}
      ]}
    ]}
  ]
})";

TEST_F(UiSceneTest, AButtonBoundInTheSceneFiresOnATap) {
    LoadSceneText(kScene);
    Button* play = UiQuery::FindButton("PlayButton");
    ASSERT_NE(play, nullptr);
    auto* tally = runtime->FindObjectOfType<Tally>();
    glm::vec2 centre = UiQuery::ScreenCenter(play->GetGameObject());
    // Anchor and pivot are the bottom right corner, so the centre lies half a size inwards from
    // the margin: 1920 - 20 - 300 / 2 = 1750 and 20 + 120 / 2 = 80.
    EXPECT_FLOAT_EQ(centre.x, 1920 - 20 - 150);
    EXPECT_FLOAT_EQ(centre.y, 20 + 60);
    EXPECT_TRUE(UiQuery::IsClickable(*play));
    EXPECT_EQ(UiQuery::FindText("PlayLabel")->text, "Play");

    Tap(centre);
    EXPECT_EQ(tally->count, 1);

    Slider* volume = UiQuery::FindByName<Slider>("Volume");
    EXPECT_EQ(volume->Value(), 4);  // the file's 9 is kept inside the range
    // The slider is 1000 wide around x = 960, so it starts at 460. The tap at 710 is 250 along,
    // and 0.25 of the maximum 4 gives the 1.0 that Take receives.
    Tap({960 - 250, 540});          // a quarter along the slider
    EXPECT_FLOAT_EQ(tally->last, 1.0f);
}

TEST_F(UiSceneTest, AWrongFieldIsRefusedWithItsPath) {
    LoadSceneText(R"({"objects": [{"name": "C", "components": [{"type": "Canvas", "sortingOrder": "top"}]}]})", "Bad");
    // The path counts from zero and leads to the field itself, here the first component of the
    // first object.
    EXPECT_TRUE(log->ContainsPart("objects[0].components[0].sortingOrder"));
}

}  // namespace
