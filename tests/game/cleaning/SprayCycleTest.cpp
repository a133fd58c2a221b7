/*
 * Runs the water cycle through its public controls: choosing a tool on the wheel shows the spray
 * button and gauge, holding the spray drains the gauge, and an empty gauge swaps the tool for the
 * bucket. About four seconds later the gauge is full and the remembered tool returns. The fixture
 * wires button, wheel, tools, particles and audio together, and the tests move game time to just
 * before and just after each expected change. RadialMenu::isMop carries the choice between mop and
 * sponge across the refill.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Animator.h"
#include "engine/ui/Image.h"
#include "game/WaterSprayBtn.h"
#include "tests/game/cleaning/CleaningFixture.h"

using namespace game;

namespace {

// The water controls of a level: the spray button with its gauge and particles, the bucket
// button, the wheel and the player's tools, wired as the scene wires them.
class SprayCycleTest : public cleaningtest::CleaningFixture {
protected:
    // Wires everything before the first frame runs, so the components find their references in
    // place when they start. The spray button and gauge are switched off last, so a test begins
    // with no water shown until a tool is chosen.
    void SetUp() override {
        player = MakePlayer();
        auto* sprayObject = engine::GameObject::Create("SprayButton");
        spray = sprayObject->AddComponent<WaterSprayBtn>();
        gauge = engine::GameObject::Create("Gauge")->AddComponent<engine::Image>();
        gauge->type = engine::Image::Type::Filled;
        spray->fillerImage = gauge;
        spray->mop = &player.mop->GetGameObject();
        spray->sponge = &player.sponge->GetGameObject();
        spray->waterBucket = &player.bucket->GetGameObject();
        spray->mopAnimator = player.mop->GetGameObject().AddComponent<engine::Animator>();
        spray->audioSource = sprayObject->AddComponent<engine::AudioSource>();
        spray->audioSource->clip = Clip("spray", 0.5f);
        spray->audioSource->loop = true;
        // Each system hangs under its own tool, so it is inactive in the hierarchy while that tool
        // is away.
        mopWater = Particles("MopWater", player.mop->GetGameObject());
        spongeWater = Particles("SpongeWater", player.sponge->GetGameObject());
        spray->waterParticles.push_back(mopWater);
        spray->waterParticles1.push_back(spongeWater);

        wheel = engine::GameObject::Create("Wheel")->AddComponent<RadialMenu>();
        wheel->waterSprayBtn = spray;
        wheel->waterBtns = {sprayObject, &gauge->GetGameObject()};
        bucketButton = engine::GameObject::Create("BucketButton")->AddComponent<engine::Button>();
        // A click on this button does the same as picking the bucket on the wheel, which gives the
        // spray code a way to start a refill through waterBucketBtn.
        bucketButton->onClick.AddListener([this] { wheel->WaterBucket(); });
        spray->waterBucketBtn = bucketButton;
        for (auto* w : {sprayObject, &gauge->GetGameObject()}) w->SetActive(false);
        Frames(1);
    }

    engine::ParticleSystem* Particles(const char* name, engine::GameObject& under) {
        auto* ps = engine::GameObject::Create(name, &under.GetTransform())->AddComponent<engine::ParticleSystem>();
        ps->emission.rateOverTime = 10;
        return ps;
    }
    // Runs frames until game time reaches t.
    void RunTo(double t) {
        while (engine::Time::GameTime() + 1e-9 < t) runtime->Frame();
    }
    // Holds the spray until the gauge is empty; returns the game time of the emptying frame.
    double SprayUntilEmpty() {
        // SprayOnOff is a toggle, so this helper must be called while the spray is off; otherwise
        // it would stop the spray and return at once.
        spray->SprayOnOff();
        // The limit of 600 frames makes a gauge that never empties fail the check below instead of
        // hanging the test.
        for (int i = 0; i < 60 * 10 && spray->isButtonHeld; ++i) runtime->Frame();
        EXPECT_FALSE(spray->isButtonHeld) << "the empty gauge lets go of the button";
        return engine::Time::GameTime();
    }
    // Looks at the whole hierarchy, so a tool under a switched-off parent counts as away, while
    // WaterShown reads just the two objects' own switches.
    bool Active(engine::Component* c) const { return c->GetGameObject().ActiveInHierarchy(); }
    bool WaterShown() const { return spray->GetGameObject().ActiveSelf() && gauge->GetGameObject().ActiveSelf(); }

    Player player;
    WaterSprayBtn* spray = nullptr;
    engine::Image* gauge = nullptr;
    engine::ParticleSystem* mopWater = nullptr;
    engine::ParticleSystem* spongeWater = nullptr;
    RadialMenu* wheel = nullptr;
    engine::Button* bucketButton = nullptr;
};

// The parameter is true for the mop and false for the sponge; both must go through the same cycle.
class SprayToolTest : public SprayCycleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SprayToolTest, AnEmptiedGaugeBringsTheBucketAndThenTheSameToolBack) {
    const bool withMop = GetParam();
    // Casting one branch to the base class gives the conditional a common type, since the two
    // tools are of different classes.
    engine::Component* tool = withMop ? static_cast<engine::Component*>(player.mop) : player.sponge;
    engine::ParticleSystem* own = withMop ? mopWater : spongeWater;
    engine::ParticleSystem* other = withMop ? spongeWater : mopWater;
    if (withMop) wheel->Broom();
    else wheel->Sponge();
    ASSERT_TRUE(Active(tool));
    ASSERT_TRUE(WaterShown());

    // One second of spraying, then a pause: the gauge drains only while held.
    const double start = engine::Time::GameTime();
    spray->SprayOnOff();
    runtime->Frame();
    EXPECT_TRUE(own->IsPlaying());
    EXPECT_FALSE(other->IsPlaying()) << "a system under a tool that is away is not started";
    // The animator sits on the mop but is checked for the sponge as well: its speed follows the
    // spray, not the tool in use.
    EXPECT_EQ(spray->mopAnimator->speed, 1.0f);
    EXPECT_TRUE(spray->audioSource->IsPlaying());
    RunTo(start + 1.0);
    // One second of a two-second gauge leaves half; the tolerance covers the drain being applied
    // in whole frames.
    EXPECT_NEAR(gauge->FillAmount(), 0.5f, 0.02f);
    spray->SprayOnOff();
    runtime->Frame();
    EXPECT_FALSE(own->IsPlaying());
    EXPECT_EQ(spray->mopAnimator->speed, 0.0f);
    EXPECT_FALSE(spray->audioSource->IsPlaying());
    const float paused = gauge->FillAmount();
    Step(0.5);
    // The comparison is exact because not even a single frame may drain the gauge while the spray
    // is off.
    EXPECT_EQ(gauge->FillAmount(), paused);

    const double empty = SprayUntilEmpty();
    // Counted from the first press: 1 s of spraying, 0.5 s of pause and 1 s for the remaining half
    // make 2.5 s.
    EXPECT_NEAR(empty - start, 2.5, 0.05) << "a full gauge lasts 2 s of spraying";
    EXPECT_FALSE(Active(tool));
    EXPECT_TRUE(Active(player.bucket));
    EXPECT_EQ(RadialMenu::isMop, withMop);
    EXPECT_FALSE(own->IsPlaying());
    EXPECT_FALSE(spray->audioSource->IsPlaying());
    EXPECT_FALSE(WaterShown());
    EXPECT_FALSE(wheel->GetGameObject().ActiveSelf()) << "the refill runs while the wheel is off";

    // The refill is a jump, not a gradual rise: the gauge reads 0 at 3.85 s and 1 at 3.95 s. The
    // tool follows separately, still away at 3.95 s and back by 4.05 s.
    RunTo(empty + 3.85);
    EXPECT_EQ(gauge->FillAmount(), 0.0f);
    RunTo(empty + 3.95);
    EXPECT_EQ(gauge->FillAmount(), 1.0f);
    EXPECT_FALSE(Active(tool));
    RunTo(empty + 4.05);
    EXPECT_TRUE(Active(tool));
    EXPECT_TRUE(WaterShown());
    EXPECT_FALSE(Active(player.bucket));
    EXPECT_FALSE(wheel->GetGameObject().ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Tools, SprayToolTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Mop") : std::string("Sponge"); });

TEST_F(SprayCycleTest, ChoosingTheBucketAgainRestartsBothTimers) {
    wheel->Broom();
    const double empty = SprayUntilEmpty();
    RunTo(empty + 2.0);
    // The second choice comes 2 s into the refill, so the gauge should fill about 5.9 s after
    // emptying rather than 3.9 s, and the mop should return at about 6 s.
    const double again = engine::Time::GameTime();
    wheel->WaterBucket();
    RunTo(empty + 3.95);
    EXPECT_EQ(gauge->FillAmount(), 0.0f);
    RunTo(again + 3.95);
    EXPECT_EQ(gauge->FillAmount(), 1.0f);
    RunTo(empty + 4.05);
    EXPECT_FALSE(Active(player.mop));
    RunTo(again + 4.05);
    EXPECT_TRUE(Active(player.mop));
}

TEST_F(SprayCycleTest, AnotherEntryDuringARefillLeavesTheTimersRunning) {
    wheel->Sponge();
    const double empty = SprayUntilEmpty();
    RunTo(empty + 1.0);
    // Choosing the hand puts the bucket away but must not cancel the pending refill or the tool's
    // return.
    wheel->SimpleHand();
    EXPECT_FALSE(Active(player.bucket));
    RunTo(empty + 3.95);
    EXPECT_EQ(gauge->FillAmount(), 1.0f);
    RunTo(empty + 4.05);
    EXPECT_TRUE(Active(player.sponge)) << "the remembered tool comes back all the same";
    EXPECT_TRUE(WaterShown());
}

TEST_F(SprayCycleTest, ABucketChosenByHandFirstBringsTheSpongeBack) {
    // No tool has been chosen in this test, so isMop is expected to be false and the sponge is
    // what returns.
    wheel->WaterBucket();
    const double chosen = engine::Time::GameTime();
    RunTo(chosen + 4.05);
    EXPECT_TRUE(Active(player.sponge));
    EXPECT_FALSE(Active(player.mop));
}

TEST_F(SprayCycleTest, AGaugeWithAFloorStopsSprayingThereAndNeverEmpties) {
    // maxFill is the level at which draining stops. At half a gauge per second, going from 1 to
    // 0.4 takes 1.2 s, so 5 s of holding is well past it; since zero is never reached, the button
    // stays held and no bucket comes.
    spray->maxFill = 0.4f;
    wheel->Broom();
    spray->SprayOnOff();
    Step(5.0);
    EXPECT_LE(gauge->FillAmount(), 0.4f);
    EXPECT_GT(gauge->FillAmount(), 0.39f);
    EXPECT_TRUE(Active(player.mop));
    EXPECT_FALSE(Active(player.bucket));
    EXPECT_TRUE(spray->isButtonHeld);
    EXPECT_EQ(spray->mopAnimator->speed, 1.0f);
}

TEST_F(SprayCycleTest, TheBucketKeepsTheHeightItWasSwitchedOnAt) {
    // The player is raised before the bucket is switched on, as that is when startPos takes its
    // height. After the second move the bucket must follow in x and z, to 3 and -4, while y keeps
    // the earlier value.
    player.controller->GetTransform().SetPosition({0, 1.5f, 0});
    wheel->WaterBucket();
    Frames(1);
    const float height = player.bucket->GetTransform().Position().y;
    EXPECT_FLOAT_EQ(player.bucket->startPos.y, height);
    player.controller->GetTransform().SetPosition({3, 0.2f, -4});
    Frames(1);
    glm::vec3 p = player.bucket->GetTransform().Position();
    EXPECT_FLOAT_EQ(p.y, height);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.z, -4.0f);
}

}  // namespace
