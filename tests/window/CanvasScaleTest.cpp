#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Reflection.h"
#include "engine/render/Texture.h"
#include "engine/ui/ImmediateGui.h"
#include "tests/window/WindowFixture.h"

// The interface is laid out on the scenes' own screen scaled to the window, and drawn and pressed
// at the window's pixels.

using namespace engine;

namespace {

TEST(CanvasSizeTest, TheCanvasHasTheWindowsShapeAndHoldsTheReferenceScreen) {
    struct Case {
        glm::ivec2 pixels;
        glm::vec2 canvas;
    };
    for (Case c : {Case{{2400, 1080}, {2400, 1080}}, Case{{1200, 540}, {2400, 1080}}, Case{{1920, 1080}, {2400, 1350}},
                   Case{{1280, 720}, {2400, 1350}}, Case{{3840, 1080}, {3840, 1080}}, Case{{1000, 1000}, {2400, 2400}},
                   Case{{0, 0}, {2400, 1080}}}) {
        glm::vec2 got = Window::CanvasSize(c.pixels);
        EXPECT_NEAR(got.x, c.canvas.x, 0.5f) << c.pixels.x << " x " << c.pixels.y;
        EXPECT_NEAR(got.y, c.canvas.y, 0.5f) << c.pixels.x << " x " << c.pixels.y;
    }
}

class Clicks final : public Component {
public:
    int count = 0;
    void Add() { ++count; }
    static void Reflect(TypeBuilder<Clicks>& t) { t.Op("Add", &Clicks::Add); }
};

// Draws a red square at a rectangle of the engine's screen with the immediate-mode GUI.
class RedRect final : public Component, public GuiDrawer {
public:
    void Awake() override {
        Runtime::Current().System<ImmediateGui>();
        texture = std::make_shared<Texture>(2, 2, glm::vec4(1, 0, 0, 1));
    }
    void OnGUI() override { Gui::DrawTexture(rect, texture, false); }
    static void Reflect(TypeBuilder<RedRect>&) {}
    Rect rect;
    std::shared_ptr<Texture> texture;
};

class CanvasScaleTest : public window_test::WindowFixture {};

// A button and an immediate-mode rectangle placed in the engine's screen pixels show at the same
// share of the small window, and a click there presses the button.
TEST_F(CanvasScaleTest, TheInterfaceIsDrawnAndPressedAtTheWindowsScale) {
    ReopenWindow({Width, Height});
    const glm::vec2 canvas = runtime->Options().screenSize;
    const float s = Width / canvas.x;  // window pixels per screen pixel
    ASSERT_LT(s, 0.5f);
    ASSERT_NEAR(Height / canvas.y, s, 1e-4f);

    Registry::Register<Clicks>("Clicks");
    Registry::Register<RedRect>("RedRect");
    // In window pixels from the top left: the button at x 20..120, y 20..70, the red
    // rectangle at x 200..260, y 150..200.
    const glm::vec2 at = glm::vec2(20, 20) / s, size = glm::vec2(100, 50) / s;
    LoadSceneText(R"({"objects": [
      {"id": "clicks", "name": "Clicks", "components": [{"type": "Clicks"}, {"type": "RedRect"}]},
      {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Play", "components": [
          {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
           "anchoredPosition": [)" + std::to_string(at.x) + ", " + std::to_string(-at.y) + R"(],
           "sizeDelta": [)" + std::to_string(size.x) + ", " + std::to_string(size.y) + R"(]},
          {"type": "Image", "color": [0, 0, 1, 1]},
          {"type": "Button", "onClick": [{"target": "clicks", "op": "Add"}]}]}]}]})",
                  "Scaled");
    Get<RedRect>("Clicks")->rect = Rect{200 / s, 150 / s, 60 / s, 50 / s};
    Frames(1);
    DrawFrame();
    auto fromTop = [&](int x, int y) { return PixelAt(x, Height - 1 - y); };
    EXPECT_EQ(fromTop(25, 25), glm::ivec4(0, 0, 255, 255));
    EXPECT_EQ(fromTop(115, 65), glm::ivec4(0, 0, 255, 255));
    EXPECT_NE(fromTop(125, 45), glm::ivec4(0, 0, 255, 255)) << "the button ends at its scaled edge";
    EXPECT_EQ(fromTop(205, 155), glm::ivec4(255, 0, 0, 255));
    EXPECT_EQ(fromTop(255, 195), glm::ivec4(255, 0, 0, 255));
    EXPECT_NE(fromTop(265, 175), glm::ivec4(255, 0, 0, 255));

    auto* clicks = Get<Clicks>("Clicks");
    Click(110, 60);
    EXPECT_EQ(clicks->count, 1);
    Click(140, 60);
    EXPECT_EQ(clicks->count, 1) << "beside the button's scaled edge";
}

}  // namespace
