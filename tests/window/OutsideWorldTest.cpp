#include <gtest/gtest.h>

#include "engine/services/ads/RewardedAd.h"
#include "engine/services/ads/SimulatedAdsSdk.h"
#include "engine/services/platform/SystemLinkOpener.h"
#include "engine/window/OutsideWorld.h"
#include "tests/common/ServicesFixture.h"
#include "tests/window/WindowFixture.h"

using namespace engine;

namespace {

class OutsideWorldTest : public window_test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        services = testing_support::InstallTestServices(*runtime);
        LoadSceneText(R"({"objects": []})");
    }
    // A pixel at a point given from the top left, as the ad's controls are placed.
    glm::ivec4 FromTop(glm::vec2 p) const { return PixelAt(int(p.x), Height - 1 - int(p.y)); }
    testing_support::TestServices services;
};

const glm::ivec4 Panel(18, 20, 30, 255);

// A rewarded ad covers the game as a full-window panel; its close control appears only once the
// reward is earned, and closing it there ends the ad with the reward given.
TEST_F(OutsideWorldTest, ARewardedAdCoversTheGameAndItsCloseControlComesWithTheReward) {
    auto config = services.ads->FormatConfig(ads::AdFormat::Rewarded);
    config.displaySeconds = -1;  // stays until closed
    config.reward.afterSeconds = 2;
    services.ads->SetFormatConfig(ads::AdFormat::Rewarded, config);
    std::shared_ptr<ads::RewardedAd> ad;
    services.ads->LoadRewardedAd("rewarded-unit", {}, [&](std::shared_ptr<ads::RewardedAd> a, auto) { ad = a; });
    Step(1);
    ASSERT_TRUE(ad);
    bool earned = false;
    ad->Show([&](const ads::Reward&) { earned = true; });
    Step(0.2);
    ASSERT_TRUE(services.ads->AdOnScreen());

    window->PumpEvents(*runtime);
    DrawFrame();
    EXPECT_TRUE(window->Outside().Covering());
    EXPECT_EQ(PixelAt(5, Height / 2), Panel);
    const glm::vec2 screen(Width, Height);
    OutsideWorld::Box close = OutsideWorld::CloseControl(screen);
    glm::vec2 centre = (close.min + close.max) * 0.5f;
    EXPECT_NE(FromTop(close.min + glm::vec2(3, 3)), glm::ivec4(240, 240, 245, 255)) << "no close control yet";
    // Too early a press on its place is a tap on the ad, not a close.
    EXPECT_TRUE(window->Outside().Press(centre, screen));
    Step(0.2);
    EXPECT_TRUE(services.ads->AdOnScreen());

    Step(2);
    window->PumpEvents(*runtime);
    DrawFrame();
    EXPECT_EQ(FromTop(close.min + glm::vec2(3, 3)), glm::ivec4(240, 240, 245, 255));
    EXPECT_TRUE(window->Outside().Press(centre, screen));
    Step(0.2);
    EXPECT_FALSE(services.ads->AdOnScreen());
    EXPECT_TRUE(earned);
    window->PumpEvents(*runtime);
    DrawFrame();
    EXPECT_FALSE(window->Outside().Covering());
    EXPECT_NE(PixelAt(5, Height / 2), Panel);
    EXPECT_FALSE(window->Outside().Press(centre, screen)) << "without an ad presses go to the game";
}

// A store link the game opens shows as a message of what would open.
TEST_F(OutsideWorldTest, ALinkTheGameOpensShowsAsAMessage) {
    window->PumpEvents(*runtime);
    DrawFrame();
    double before = MeanBrightness(0, Height / 10, Width, Height / 8);
    ASSERT_TRUE(services.links->OpenUrl("market://details?id=com.example.game"));
    window->PumpEvents(*runtime);
    DrawFrame();
    int white = 0;
    for (int y = Height / 10; y < Height / 10 + Height / 8; ++y)
        for (int x = 0; x < Width; ++x) white += PixelAt(x, y).r > 230 && PixelAt(x, y).b > 230;
    EXPECT_GT(white, 40) << "the message's letters";
    EXPECT_NE(MeanBrightness(0, Height / 10, Width, Height / 8), before);
}

}  // namespace
