#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/window/Window.h"
#include "game/GameTypes.h"
#include "kit/KitTypes.h"
#include "tests/common/SceneFixture.h"
#include "tests/common/TempFolder.h"
#include "tests/e2e/ProgramRun.h"
#include "tests/window/TestDisplay.h"

using e2e::Joined;

namespace {

// Where the HUD puts an element in the program's 1920 x 1080 picture: the engine's own layout on
// the canvas the window gives that size, scaled to the picture's pixels.
class HudLayout : public testing_support::SceneFixture {
protected:
    static constexpr glm::ivec2 Picture{1920, 1080};
    engine::Rect RectOf(const std::string& name) {
        kit::RegisterTypes();
        game::RegisterTypes();
        const glm::vec2 canvas = engine::Window::CanvasSize(Picture);
        runtime->SetScreenSize(canvas);
        if (!Obj("HUD")) LoadSceneText(R"({"objects": [{"template": "HUD", "id": "hud"}]})", "HudOnly");
        engine::GameObject* o = Obj(name);
        if (!o) {
            ADD_FAILURE() << "no " << name << " in the HUD";
            return {};
        }
        engine::Rect r = o->GetComponent<engine::RectTransform>()->ScreenRect();
        const float k = float(Picture.x) / canvas.x;
        return {r.x * k, r.y * k, r.width * k, r.height * k};
    }
};

class ScreenshotRun : public HudLayout {
protected:
    void SetUp() override { REQUIRE_DISPLAY(); }
};

// The autoplay's picture of the crime scene: a real frame (not one colour), with the HUD drawn
// where the scene's layout puts it.
TEST_F(ScreenshotRun, TheAutoplaysPictureShowsTheSceneWithTheHudAtItsRectangles) {
    test::TempFolder temp;
    const std::string shot = (temp / "shot.png").string();
    // No ad fills, so no full-screen ad covers the HUD when the picture is taken.
    std::filesystem::create_directories(temp / "assets" / "services");
    std::ofstream(temp / "assets" / "services" / "ads_sdk.json")
        << R"({"formats": {"banner": {"fillRate": 0}, "interstitial": {"fillRate": 0}, "rewarded": {"fillRate": 0},
                           "rewardedInterstitial": {"fillRate": 0}, "appOpen": {"fillRate": 0}}})";
    e2e::Outcome o = e2e::RunScrubline({"--autoplay", "--screenshot", shot, "--seconds", "70", "--profile",
                                        (temp / "profile").string(), "--assets", (temp / "assets").string()});
    EXPECT_EQ(o.exitCode, 4) << "the autoplay was cut short by the time limit\n" << Joined(o.log);
    auto picture = engine::Texture::LoadFile(shot);
    ASSERT_TRUE(picture) << Joined(o.log);
    ASSERT_EQ(picture->Width(), 1920);
    ASSERT_EQ(picture->Height(), 1080);

    std::set<std::uint32_t> colours;
    for (int y = 0; y < 1080; y += 7)
        for (int x = 0; x < 1920; x += 7) {
            glm::ivec4 p(picture->GetPixel(x, y) * 255.0f + 0.5f);
            colours.insert(static_cast<std::uint32_t>(p.r << 16 | p.g << 8 | p.b));
        }
    EXPECT_GT(colours.size(), 500u) << "a picture, not a blank";

    // The white centre dot covers its rectangle.
    engine::Rect dot = RectOf("CenterDot");
    ASSERT_GT(dot.width, 8);
    for (float y = dot.y + 1; y < dot.y + dot.height - 1; y += 3)
        for (float x = dot.x + 1; x < dot.x + dot.width - 1; x += 3)
            ASSERT_EQ(glm::ivec4(picture->GetPixel(int(x), int(y)) * 255.0f + 0.5f), glm::ivec4(255)) << x << "," << y;
    // The objective panel keeps clear of the task rows' counts.
    engine::Rect objective = RectOf("ObjectivePanel");
    for (const char* count : {"Amount0", "Amount1"}) {
        engine::Rect c = RectOf(count);
        EXPECT_TRUE(c.x + c.width <= objective.x || c.y + c.height <= objective.y || c.y >= objective.y + objective.height)
            << count << " is under the objective panel";
    }
    // The tool wheel button's dark bluish backdrop (80 % opaque) fills its corners.
    engine::Rect wheel = RectOf("ToolWheelButton");
    for (auto [x, y] : {std::pair{wheel.x + 8, wheel.y + 8}, {wheel.x + wheel.width - 8, wheel.y + wheel.height - 8}}) {
        glm::ivec4 p(picture->GetPixel(int(x), int(y)) * 255.0f + 0.5f);
        EXPECT_LE(p.r, 0.8 * 0.15 * 255 + 0.2 * 255 + 2) << x << "," << y;
        EXPECT_GE(p.r, 0.8 * 0.15 * 255 - 2);
        EXPECT_GE(p.b, 0.8 * 0.2 * 255 - 2);
    }
}

struct BadRun {
    const char* name;
    std::vector<std::string> args;
    const char* unset;    // environment variable taken away
    const char* setName;  // and one set
    const char* setValue;
    int exitCode;
    const char* says;
};

void PrintTo(const BadRun& r, std::ostream* os) { *os << r.name; }

class ScreenshotBadRun : public testing::TestWithParam<BadRun> {};

// Without a usable display a picture cannot be taken: the run says why and writes nothing; a
// run that needs no picture goes on without a window.
TEST_P(ScreenshotBadRun, SaysWhyAndNeverCrashes) {
    const BadRun& c = GetParam();
    std::string why;
    if (!c.unset && !window_test::EnsureDisplay(why)) GTEST_SKIP() << why;
    test::TempFolder temp;
    std::vector<std::string> args = c.args;
    for (auto& a : args)
        if (a == "SHOT") a = (temp / "shot.png").string();
    args.insert(args.end(), {"--profile", (temp / "profile").string()});
    // The variable taken away comes back for the tests after this one.
    const char* had = c.unset ? std::getenv(c.unset) : nullptr;
    const std::string kept = had ? had : "";
    if (c.unset) unsetenv(c.unset);
    if (c.setName) setenv(c.setName, c.setValue, 1);
    e2e::Outcome o = e2e::RunScrubline(args);
    if (c.setName) unsetenv(c.setName);
    if (had) setenv(c.unset, kept.c_str(), 1);
    EXPECT_EQ(o.exitCode, c.exitCode) << Joined(o.log);
    EXPECT_NE(Joined(o.log).find(c.says), std::string::npos) << Joined(o.log);
    EXPECT_FALSE(std::filesystem::exists(temp / "shot.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ScreenshotBadRun,
    testing::Values(
        BadRun{"NoDisplay", {"--autoplay", "--screenshot", "SHOT", "--seconds", "5"}, "DISPLAY", nullptr, nullptr, 1,
               "No window for the screenshot: no display"},
        BadRun{"NoOpenGl33", {"--autoplay", "--screenshot", "SHOT", "--seconds", "5"}, nullptr,
               "MESA_GL_VERSION_OVERRIDE", "2.1", 1, "OpenGL 3.3"},
        BadRun{"NoFrameNamed", {"--screenshot", "SHOT"}, nullptr, nullptr, nullptr, 2, "--screenshot needs --seconds"},
        BadRun{"PlayWithoutDisplay", {"--scene", "Demo", "--seconds", "1"}, "DISPLAY", nullptr, nullptr, 0,
               "running without a window"}),
    [](const testing::TestParamInfo<BadRun>& i) { return std::string(i.param.name); });

}  // namespace
