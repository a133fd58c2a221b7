/*
 * Checks that scene text becomes working Animator, Outline and LineRenderer components whose
 * behaviour follows their fields. The fixture loads one small scene; the tests then step its
 * clock, change fields through component pointers and compare states, positions and log messages.
 * LoadTools has to run first in a test, since it sets the pointers the rest of the test uses.
 */
#include <gtest/gtest.h>

#include "engine/render/Animator.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Outline.h"
#include "tests/common/SceneFixture.h"

using namespace engine;

namespace {

class RenderComponents : public testing_support::SceneFixture {
protected:
    void LoadTools() {
        LoadSceneText(R"({"objects":[
          {"name":"Mop","position":[0,1,0],"components":[
            {"type":"Animator","speed":0,"defaultState":"Idle","states":[
              {"name":"Idle","length":1},
              {"name":"Scrub","length":0.5,"moveAmplitude":[0,0,0.2]},
              {"name":"Once","length":0.5,"loop":false}]},
            {"type":"Outline","enabled":false,"outlineColor":[1,0.8,0],"outlineWidth":4}]},
          {"name":"Laser","components":[
            {"type":"LineRenderer","positions":[[0,0,0],[0,0,2]],"startWidth":0.2,"endWidth":0,
             "startColor":[1,0,0],"endColor":[1,0,0,0],"useWorldSpace":false}]}]})");
        mop = runtime->Find("Mop");
        ASSERT_NE(mop, nullptr);
        animator = mop->GetComponent<Animator>();
    }
    GameObject* mop = nullptr;
    Animator* animator = nullptr;
};

TEST_F(RenderComponents, AnimatorSpeedScalesTheStateClock) {
    LoadTools();
    EXPECT_EQ(animator->CurrentState(), "Idle");
    Step(0.5);
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.0f) << "speed 0 freezes the state";

    animator->Play("Scrub");
    animator->speed = 1;
    Step(0.125);
    // 0.125 s of a 0.5 s state is a quarter of it. There z has reached the whole moveAmplitude of
    // 0.2, while y keeps the 1 given by the scene.
    EXPECT_NEAR(animator->NormalizedTime(), 0.25f, 0.04f);
    EXPECT_NEAR(mop->GetTransform().LocalPosition().z, 0.2f, 0.02f) << "a quarter swing";
    EXPECT_FLOAT_EQ(mop->GetTransform().LocalPosition().y, 1.0f);
    animator->speed = 0;
    glm::vec3 held = mop->GetTransform().LocalPosition();
    Step(0.3);
    EXPECT_EQ(mop->GetTransform().LocalPosition(), held);

    animator->Play("Once");
    animator->speed = 2;
    // One second at speed 2 is 2 s of state time, four lengths of Once, so without the hold the
    // value would run past 1.
    Step(1);
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1.0f) << "a state that does not loop holds at its end";

    // An unknown name is logged and leaves the current state as it was.
    animator->Play("Dance");
    EXPECT_EQ(animator->CurrentState(), "Once");
    EXPECT_TRUE(log->Contains("Animator.Play on 'Mop': no state named 'Dance'"));
}

TEST_F(RenderComponents, OutlineAndLineFieldsComeFromTheScene) {
    LoadTools();
    auto* outline = mop->GetComponent<Outline>();
    ASSERT_NE(outline, nullptr);
    EXPECT_FALSE(outline->IsHighlighted());
    // The scene gives three components; the missing alpha is filled in as 1.
    EXPECT_EQ(outline->outlineColor, glm::vec4(1, 0.8f, 0, 1));
    EXPECT_FLOAT_EQ(outline->outlineWidth, 4.0f);
    outline->SetEnabled(true);
    EXPECT_TRUE(outline->IsHighlighted());

    auto* line = runtime->Find("Laser")->GetComponent<LineRenderer>();
    ASSERT_EQ(line->PositionCount(), 2);
    EXPECT_FALSE(line->useWorldSpace);
    // Halfway between startWidth 0.2 and endWidth 0.
    EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 0.1f);
    EXPECT_EQ(line->ColorAt(1), glm::vec4(1, 0, 0, 0));
    line->SetPositionCount(3);
    line->SetPosition(2, {1, 1, 1});
    EXPECT_EQ(line->GetPosition(2), glm::vec3(1, 1, 1));
    // With three positions the last valid index is 2. A write past it is logged and does not grow
    // the line.
    line->SetPosition(3, {5, 5, 5});
    EXPECT_EQ(line->PositionCount(), 3);
    EXPECT_TRUE(log->Contains("LineRenderer.SetPosition on 'Laser': index 3 is outside 0..2"));
}

}  // namespace
