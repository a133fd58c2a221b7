/*
 * Drives images, sliders, event triggers and input fields on a canvas made anew for each test,
 * partly through their setters and partly through simulated touches and typing. Listeners append
 * to local vectors or count, so the tests see how often and in what order a control reports, as
 * well as the value it ends with. Positions are screen pixels with kCentre at {960, 540}, where a
 * rectangle made at {0, 0} has its middle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Input.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class ControlsTest : public testing_support::UiFixture {
protected:
    void SetUp() override { canvas = MakeCanvas(); }
    GameObject* canvas = nullptr;
};

TEST_F(ControlsTest, FillAmountStaysInsideZeroToOne) {
    Image* image = MakeRect("Gauge", *canvas, {0, 0}, {100, 20}).GetGameObject().AddComponent<Image>();
    // NaN needs its own case: each comparison with it is false, so a clamp made of two comparisons
    // would let it through.
    const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.5f, 1.0f},
                                             {-0.5f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (auto [set, want] : cases) {
        image->SetFillAmount(set);
        EXPECT_EQ(image->FillAmount(), want) << "set " << set;
    }
    // Draining below empty lands exactly on 0, which is what a gauge's "at or below 0" test sees.
    image->SetFillAmount(0.1f);
    image->SetFillAmount(image->FillAmount() - 0.5f);
    EXPECT_EQ(image->FillAmount(), 0.0f);
}

struct SliderCase {
    float min, max;
    bool whole;
    float set, want;
};

TEST_F(ControlsTest, SliderValueIsClampedAndRounded) {
    // A value of 2.5 gives 2, so a half does not simply go up. In the range 1 to 3, 0.2 would
    // round to 0, yet the result is 1: rounding must not carry the value out of the range.
    const SliderCase cases[] = {
        {0, 1, false, 0.5f, 0.5f}, {0, 1, false, -1, 0},   {0, 1, false, 2, 1},     {-5, 5, false, -7, -5},
        {0, 10, true, 3.4f, 3},    {0, 10, true, 3.6f, 4}, {0, 10, true, 2.5f, 2},  {0, 10, true, 12, 10},
        {1, 3, true, 0.2f, 1},     {0, 1, false, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const SliderCase& c : cases) {
        Slider* s = MakeRect("Slider", *canvas, {0, 0}, {300, 30}).GetGameObject().AddComponent<Slider>();
        // The range is set ahead of the value because SetValue clamps against the limits of that
        // moment: with the starting maximum of 1, a 3.4 would be cut to 1 before the range grew to
        // 10.
        s->SetMinValue(c.min);
        s->SetMaxValue(c.max);
        s->SetWholeNumbers(c.whole);
        s->SetValue(c.set);
        EXPECT_EQ(s->Value(), c.want) << c.min << ".." << c.max << (c.whole ? " whole" : "") << " set " << c.set;
    }
}

TEST_F(ControlsTest, SliderNotifiesOnlyRealChanges) {
    Slider* s = MakeRect("Slider", *canvas, {0, 0}, {300, 30}).GetGameObject().AddComponent<Slider>();
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    s->SetValue(0.5f);
    s->SetValue(0.5f);             // same value
    s->SetValue(2);                // clamped to 1
    s->SetValue(3);                // still 1
    s->SetValueWithoutNotify(0.2f);
    EXPECT_FLOAT_EQ(s->Value(), 0.2f);
    // The value 0.2 no longer fits, is pulled down to 0.1 and is reported, although nobody called
    // SetValue.
    s->SetMaxValue(0.1f);          // the range moves under the value
    s->SetMinValue(0);             // unchanged range
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f, 0.1f}));
}

TEST_F(ControlsTest, DraggingASliderSetsItFromThePointer) {
    // The track is 1000 wide around x = 960, so it runs from 460 to 1460. A touch at 760 is (760 -
    // 460) / 1000 = 0.3 along, which is 3 in a range of 0 to 10.
    RectTransform& track = MakeRect("Volume", *canvas, {0, 0}, {1000, 40});
    auto* s = track.GetGameObject().AddComponent<Slider>();
    track.GetGameObject().AddComponent<Image>();
    RectTransform& fill = MakeRect("Fill", track.GetGameObject(), {0, 0}, {0, 0});
    fill.anchorMin = {0, 0};
    fill.anchorMax = {0, 1};
    // The fill lies over the track, so it must not catch the touches meant for the slider.
    fill.GetGameObject().AddComponent<Image>()->raycastTarget = false;
    s->fillRect = &fill;
    s->SetMaxValue(10);
    s->SetWholeNumbers(true);
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    Feed({760, 540}, TouchPhase::Began);   // 30 % along
    Feed({1360, 545}, TouchPhase::Moved);  // 90 %
    Feed({1700, 600}, TouchPhase::Moved);  // past the end, off the slider
    Feed({1700, 600}, TouchPhase::Ended);
    Lift();
    // The drag goes on after the finger has left the slider, held at the maximum, and the release
    // at the same point reports nothing more.
    EXPECT_EQ(seen, (std::vector<float>{3, 9, 10}));
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 1.0f);

    // A touch at 560 would set the slider to 1 if it were still taken.
    s->interactable = false;
    Feed({560, 540}, TouchPhase::Began);
    Feed({600, 540}, TouchPhase::Moved);
    Feed({600, 540}, TouchPhase::Ended);
    Lift();
    EXPECT_EQ(s->Value(), 10);
}

// A spray button flips its state on press and again on release, wherever the finger is lifted.
TEST_F(ControlsTest, PointerDownAndUpReachTheTrigger) {
    auto& spray = MakeRect("Spray", *canvas, {0, 0}, {150, 150});
    spray.GetGameObject().AddComponent<Image>();
    auto* trigger = spray.GetGameObject().AddComponent<EventTrigger>();
    bool held = false;
    int downs = 0, ups = 0;
    // The state is flipped, not set, so an event that is lost or delivered twice leaves held
    // wrong.
    trigger->pointerDown.AddListener([&] { held = !held, ++downs; });
    trigger->pointerUp.AddListener([&] { held = !held, ++ups; });

    Feed(kCentre, TouchPhase::Began);
    EXPECT_TRUE(held);
    Feed(kCentre, TouchPhase::Stationary);
    // The finger is now far outside the button, which ends at x = 885 on the left. The release
    // still has to reach the object that was pressed.
    Feed({100, 100}, TouchPhase::Moved);
    EXPECT_TRUE(held);
    Feed({100, 100}, TouchPhase::Ended);
    EXPECT_FALSE(held);
    Lift();
    Feed({100, 100}, TouchPhase::Began);  // a press elsewhere does not reach it
    Feed({100, 100}, TouchPhase::Ended);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
}

TEST_F(ControlsTest, InputFieldTakesTypingUpToItsLimit) {
    auto& box = MakeRect("Name", *canvas, {0, 0}, {400, 60});
    box.GetGameObject().AddComponent<Image>();
    auto* field = box.GetGameObject().AddComponent<InputField>();
    auto& label = MakeRect("Label", box.GetGameObject(), {0, 0}, {380, 50});
    auto* text = label.GetGameObject().AddComponent<Text>();
    text->raycastTarget = false;
    field->textComponent = text;
    field->characterLimit = 5;
    std::vector<std::string> changes, ends;
    field->onValueChanged.AddListener([&](std::string v) { changes.push_back(v); });
    field->onEndEdit.AddListener([&](std::string v) { ends.push_back(v); });

    // Each call is one frame with a complete input state. The keys are those that are down during
    // that frame, so naming a key in two calls running means it is held.
    auto type = [&](const std::string& typed, std::set<std::string> keys = {}) {
        InputState s;
        s.typed = typed;
        s.keys = std::move(keys);
        Input::Feed(s);
        runtime->Frame();
    };
    type("ignored");  // not editing yet
    Tap(kCentre);
    EXPECT_TRUE(field->IsFocused());
    type("h\xC3\xA9llo world");  // "héllo world": five characters kept, not five bytes
    EXPECT_EQ(field->GetText(), "h\xC3\xA9llo");
    EXPECT_EQ(text->text, "h\xC3\xA9llo");
    type("", {"backspace"});
    type("", {"backspace"});  // held, not pressed again
    type("", {"return"});
    EXPECT_FALSE(field->IsFocused());
    // The typed text arrives as one change and the first backspace as another. The text typed
    // before the focus, the held backspace and the return key add none.
    EXPECT_EQ(changes, (std::vector<std::string>{"h\xC3\xA9llo", "h\xC3\xA9ll"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"h\xC3\xA9ll"}));

    Tap(kCentre);
    Tap({100, 100});  // a press elsewhere ends the edit
    EXPECT_FALSE(field->IsFocused());
    // The second edit changed no text, but its end is reported all the same.
    EXPECT_EQ(ends.size(), 2u);
}

}  // namespace
