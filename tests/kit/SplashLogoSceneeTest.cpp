/*
 * Steps the logo scene through its timetable: the consent panel for six seconds, the
 * ads-initialising panel for six more, then the next scene of the build. Time comes from the
 * fixture's clock, and the tests read which panel is active, how far the component's step counter
 * has got and which scene is running. Every test loads the scene through LoadLogo, which also sets
 * up the scene that follows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/GameObject.h"
#include "kit/AdController.h"
#include "kit/SplashLogoScenee.h"
#include "tests/kit/AdControllerFixture.h"

namespace {

using kit::SplashLogoScenee;

// The logo scene of a build whose next scene is "Splash", with or without an ad controller.
class SplashLogoSceneeTest : public kittest::AdControllerFixture {
protected:
    static std::string LogoScene(bool withPanels = true) {
        // Without panels the "init" object stays in the scene, but the component has no reference
        // to it. That is the missing panel the last test needs.
        const std::string panels = withPanels ? R"("GDPR_Panel": "gdpr", "Ads_Init_Panel": "init")" : R"("GDPR_Panel": "gdpr")";
        return R"({"objects": [
            {"name": "Logo", "components": [{"type": "SplashLogoScenee", )" + panels + R"(}]},
            {"id": "gdpr", "name": "GDPR_Panel", "active": false},
            {"id": "init", "name": "Ads_Init_Panel", "active": true}]})";
    }
    void LoadLogo(const std::string& text) {
        // The build: the logo scene, then "Splash" (an empty scene of the same folder).
        namespace fs = std::filesystem;
        const fs::path& dir = SceneFolder();
        fs::create_directories(dir / "scenes");
        std::ofstream(dir / "scenes" / "Splash.json") << R"({"objects": []})";
        LoadSceneText(text, "Logo");
        // Splash is added after the logo scene has been loaded, because the sequence moves on to
        // whatever follows the logo in the build list.
        runtime->Build().push_back({"Splash", "scenes/Splash.json"});
    }
    bool Shown(const std::string& name) const { return Obj(name)->ActiveSelf(); }
    // Adds up both possible answers, so it tells how many probes have finished whatever they
    // found.
    int ProbeAnswers() const { return log->Count("Internet Available") + log->Count("Internet Not Available"); }
    std::string Scene() const { return runtime->ActiveScene().name; }
};

TEST_F(SplashLogoSceneeTest, WithoutAControllerBothPanelsShowSixSecondsEachThenSplashLoads) {
    LoadLogo(LogoScene());
    Step(0.1);
    EXPECT_TRUE(Shown("GDPR_Panel"));
    EXPECT_FALSE(Shown("Ads_Init_Panel"));
    // The steps bracket both switches: 5.9 s is just before the first and 6.1 s just after it,
    // then 11.9 s is just before the scene change at 12 s and 12.2 s just after.
    Step(5.8);
    EXPECT_TRUE(Shown("GDPR_Panel")) << "still the consent panel just before 6 s";
    Step(0.2);
    EXPECT_FALSE(Shown("GDPR_Panel"));
    EXPECT_TRUE(Shown("Ads_Init_Panel"));
    Step(5.8);
    EXPECT_EQ(Scene(), "Logo");
    Step(0.3);
    EXPECT_EQ(Scene(), "Splash");
}

TEST_F(SplashLogoSceneeTest, TheProbeStartsAtOnceAndTheAppOpenRequestOnlyAtSixSeconds) {
    AddController();
    LoadLogo(LogoScene());
    Step(0.2);
    EXPECT_EQ(ProbeAnswers(), 1) << "the splash's own probe answered";
    auto* splash = engine::FindObjectOfType<SplashLogoScenee>();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->Step(), 1);
    Step(6);
    EXPECT_EQ(splash->Step(), 2) << "the app-open request and the ads-initialising panel";
    Step(6.1);
    EXPECT_EQ(Scene(), "Splash");
    // One answer over the whole run of about 12.3 s means that the probe was not repeated when the
    // second panel came up.
    EXPECT_EQ(ProbeAnswers(), 1);
}

TEST_F(SplashLogoSceneeTest, AHeldTimeScaleHoldsTheSequence) {
    LoadLogo(LogoScene());
    runtime->timeScale = 0;
    // Twenty seconds is longer than the whole sequence of twelve, so a timer that ignored the time
    // scale would already have left the scene. Afterwards the full twelve seconds still have to
    // pass.
    Step(20);
    EXPECT_EQ(Scene(), "Logo");
    EXPECT_TRUE(Shown("GDPR_Panel"));
    runtime->timeScale = 1;
    Step(12.1);
    EXPECT_EQ(Scene(), "Splash");
}

TEST_F(SplashLogoSceneeTest, AMissingPanelIsReportedAndTheRunStillMovesOn) {
    LoadLogo(LogoScene(false));
    Step(0.1);
    EXPECT_TRUE(log->Contains("SplashLogoScenee: Ads_Init_Panel is not set"));
    // By 12.2 s both six-second waits are over, so the missing panel has not stopped the sequence.
    Step(12.1);
    EXPECT_EQ(Scene(), "Splash");
}

}  // namespace
