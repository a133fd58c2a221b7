#include <gtest/gtest.h>

#include <filesystem>

#include "engine/services/ads/RewardedAd.h"
#include "engine/services/ads/SimulatedAdsSdk.h"
#include "engine/services/consent/SimulatedConsentSdk.h"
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

// Banners at their anchors and sizes and the consent form over the game, as a player sees them in a
// window whose interface is scaled down; a click on one of the form's choices answers it
// through the consent SDK.
TEST_F(OutsideWorldTest, BannersShowAtTheirAnchorsAndTheConsentFormIsAnsweredByAClick) {
    constexpr int W = 960, H = 540;
    ReopenWindow({W, H});
    const glm::vec2 screen = runtime->Options().screenSize;
    const float k = screen.x / W;  // screen pixels a window pixel
    ASSERT_GT(k, 1.5f);
    services.ads->SetScreen(1, 1, 160);  // the window gives the SDK its own screen (density 1)
    window->PumpEvents(*runtime);

    auto top = services.ads->CreateBannerView("banner-unit", ads::AdSize::Banner(), ads::AdPosition::Top);
    auto corner = services.ads->CreateBannerView("big-unit", ads::AdSize::MediumRectangle(), ads::AdPosition::BottomRight);
    top->LoadAd({});
    corner->LoadAd({});
    auto config = services.consent->Config();
    config.region = consent::ConsentConfig::Region::EEA;
    config.userDecisionSeconds = 1;  // but a person is at the window: the form waits for them
    services.consent->SetConfig(config);
    services.consent->RequestConsentInfoUpdate({}, nullptr);
    Step(1);
    std::shared_ptr<consent::ConsentForm> form;
    services.consent->LoadConsentForm([&](auto f, auto) { form = f; });
    Step(1);
    ASSERT_TRUE(form);
    int dismissals = 0;
    form->Show([&](auto) { ++dismissals; });
    Step(2);
    ASSERT_TRUE(services.consent->FormOnScreen()) << "the window feeds a person's input, so the form waits";
    ASSERT_EQ(services.ads->BannersOnScreen().size(), 2u);
    EXPECT_EQ(top->GetWidthInPixels(), 320);

    window->PumpEvents(*runtime);
    ASSERT_TRUE(window->Draw(*runtime));
    std::string error;
    const std::filesystem::path shot = std::filesystem::path(testing::TempDir()) / "outside_world.png";
    ASSERT_TRUE(window->SaveScreenshot(shot.string(), error)) << error;
    EXPECT_TRUE(window->Outside().Covering());
    EXPECT_EQ(window->Outside().BannersShown(), 2u);
    std::vector<std::uint8_t> px = window->ReadPixels();
    ASSERT_EQ(px.size(), size_t(W) * H * 4);
    // A window pixel at a point of the engine's screen (origin top left).
    auto at = [&](glm::vec2 p) {
        int x = int(p.x / k), y = H - 1 - int(p.y / k);
        size_t i = (size_t(y) * W + size_t(x)) * 4;
        return glm::ivec4(px[i], px[i + 1], px[i + 2], px[i + 3]);
    };
    // The form dims the game and its banners; its consent button is blue.
    OutsideWorld::Box yes = OutsideWorld::FormChoice(0, screen), no = OutsideWorld::FormChoice(1, screen);
    glm::ivec4 button = at({yes.min.x + 6, (yes.min.y + yes.max.y) * 0.5f});
    EXPECT_EQ(button, glm::ivec4(26, 115, 232, 255));
    // The top banner: 320 x 50 centred on the top edge, under the form's dimming.
    OutsideWorld::Box banner = OutsideWorld::BannerPlace(int(ads::AdPosition::Top), {320, 50}, screen);
    EXPECT_EQ(banner.min, glm::vec2(std::floor((screen.x - 320) / 2), 0));
    glm::ivec4 fill = at({banner.max.x - 8, banner.max.y - 8});
    EXPECT_GT(fill.r, 90) << "a light banner, dimmed";
    EXPECT_LT(at({banner.max.x + 8, 20}).r, fill.r - 20) << "the game beside it is darker";
    OutsideWorld::Box big = OutsideWorld::BannerPlace(int(ads::AdPosition::BottomRight), {300, 250}, screen);
    EXPECT_EQ(big.max, screen);
    EXPECT_GT(at({big.max.x - 8, big.max.y - 8}).r, 90);

    // A click on "Do not consent", in window pixels, answers the form.
    glm::vec2 click = (no.min + no.max) * 0.5f / k;
    Click(int(click.x), int(click.y));
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(services.consent->GetConsentStatus(), consent::ConsentState::Obtained);
    EXPECT_FALSE(services.consent->UserConsented());
    window->PumpEvents(*runtime);
    ASSERT_TRUE(window->Draw(*runtime));
    EXPECT_FALSE(window->Outside().Covering());
    px = window->ReadPixels();
    EXPECT_EQ(at({banner.max.x - 8, banner.max.y - 8}), glm::ivec4(248, 248, 250, 255)) << "the banner, no longer dimmed";
}

}  // namespace
