#include <gtest/gtest.h>

#include "engine/render/Outline.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/game/interaction/GameFixture.h"

namespace {

using gametest::Around;
using gametest::Json;

// One task of a level played through the input layer only: look, pick, place, count, rows,
// hints, and the way back to the car once the last object is in place.
class TaskRoadTest : public gametest::GameFixture {
protected:
    void SetUp() override {
        Json scene = gametest::StandardScene();
        gametest::AddMisplaced(scene, "Lamp", "lamp", Around(0), "LampSpot", Around(90));
        gametest::AddMisplaced(scene, "Clock", "BigClock", Around(270), "ClockSpot", Around(180));
        Load(scene);
        Frames(1);
    }
    std::string Row() { return Get<engine::Text>("RowText0")->text + " " + Get<engine::Text>("RowCount0")->text; }
    bool Lit(const std::string& name) { return Get<engine::Outline>(name)->IsHighlighted(); }
    glm::vec4 Dot() { return Get<engine::Image>("CenterDot")->color; }

    void Carry(const std::string& thing, const std::string& spot) {
        LookAt(thing);
        ASSERT_TRUE(Active("HandBtn")) << "no hand offered for " << thing;
        EXPECT_EQ(Dot(), glm::vec4(0, 1, 0, 1));
        Tap("HandBtn");
        ASSERT_TRUE(Active("DropBtn"));
        Step(0.6);
        ASSERT_TRUE(Active(spot)) << spot << " not shown after the pick";
        LookAt(spot);
        ASSERT_TRUE(Active("PlaceBtn")) << "no Place offered at " << spot;
        Tap("PlaceBtn");
        EXPECT_FALSE(Active("PlaceBtn"));
        EXPECT_FALSE(Active("DropBtn"));
        Step(0.6);
    }
};

TEST_F(TaskRoadTest, PuttingBothObjectsBackCountsRowsHintsAndSendsThePlayerToTheCar) {
    EXPECT_EQ(Row(), "Place the misplaced objects to their correct positions. 0/2");
    EXPECT_TRUE(Lit("Lamp"));
    EXPECT_TRUE(Lit("Clock"));
    Step(5.1);
    EXPECT_FALSE(Lit("Lamp"));

    Carry("Lamp", "LampSpot");
    EXPECT_EQ(Row(), "Place the misplaced objects to their correct positions. 1/2");
    EXPECT_FALSE(Lit("Lamp"));
    EXPECT_TRUE(Lit("Clock"));
    EXPECT_FALSE(Active("ObjectivePanel"));
    EXPECT_FALSE(Active("CarEnter"));

    LookAt("Lamp");  // a placed object is out of the ray's sight
    EXPECT_FALSE(Active("HandBtn"));
    EXPECT_EQ(Dot(), glm::vec4(1, 1, 1, 1));

    Carry("Clock", "ClockSpot");
    EXPECT_EQ(Row(), "Place the misplaced objects to their correct positions. 2/2");
    EXPECT_TRUE(Active("ObjectivePanel"));
    EXPECT_EQ(Get<engine::Text>("ObjectiveText")->text, "Go Back to your car.");
    EXPECT_TRUE(Active("CarEnter"));
    EXPECT_NE(engine::Settings::GetString("ClientMessages").find(R"("isCompleted":true)"), std::string::npos);
    EXPECT_EQ(log->Count("Here"), 2);
    Step(5.1);  // the clock's highlight from the refresh after the lamp ends; nothing is left to light
    EXPECT_FALSE(Lit("Clock"));
    EXPECT_FALSE(Lit("Lamp"));
}

}  // namespace
