/*
 * Draws small scenes into a hidden window and judges them by the pixels read back and by the
 * renderer's draw counts. A typical test builds a scene as JSON text, loads it, calls DrawFrame to
 * fill the fixture's pixel buffer and samples that buffer, so a sample shows the latest drawn
 * frame and not the latest loaded scene. Pixel rows count from the bottom, which puts Height - 4
 * near the top edge. Lit meshes are checked with loose bounds, flat interface colours exactly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/core/Reflection.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/world/Camera.h"
#include "tests/window/WindowFixture.h"

using namespace engine;

namespace {

// Draws a small red texture with the immediate-mode GUI.
class RedSquare final : public Component, public GuiDrawer {
public:
    void Awake() override {
        Runtime::Current().System<ImmediateGui>();
        texture = std::make_shared<Texture>(2, 2, glm::vec4(1, 0, 0, 1));
    }
    void OnGUI() override { Gui::DrawTexture({10, 10, 50, 40}, texture, false); }
    static void Reflect(TypeBuilder<RedSquare>&) {}
    std::shared_ptr<Texture> texture;
};

// A camera 5 units in front of the origin, looking at it, and whatever objects follow.
std::string SceneWith(const std::string& objects, float fov = 60) {
    // The camera object comes first, so objects must hold complete JSON objects without a leading
    // comma. The comma is added here just when something follows, since a trailing one would break
    // the JSON.
    return R"({"objects": [
      {"name": "Eye", "tag": "MainCamera", "position": [0, 0, -5],
       "components": [{"type": "Camera", "fieldOfView": )" + std::to_string(fov) + R"(}]})" +
           (objects.empty() ? "" : ",") + objects + "]}";
}

// The extra text is pasted straight after the MeshRenderer entry inside the components array, so
// it has to bring its own leading comma, as the Outline text below does.
std::string Box(const std::string& name, const std::string& material, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "scale": [2, 2, 2], "components": [
      {"type": "MeshFilter", "sharedMesh": "Primitive/Box"},
      {"type": "MeshRenderer", "materials": [")" + material + R"("]})" + extra + "]}";
}

class RenderTest : public window_test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so
        // without this check the set-up would carry on with no window.
        if (IsSkipped() || HasFatalFailure()) return;
        // The type has to be registered before a scene text names it as a component.
        Registry::Register<RedSquare>("RedSquare");
        WriteAsset("materials/TestRed.json", R"({"color": [1, 0, 0, 1]})");
    }
    glm::ivec4 Centre() const { return PixelAt(Width / 2, Height / 2); }
};

TEST_F(RenderTest, MeshesShowInTheirMaterialColourOverTheSky) {
    LoadSceneText(SceneWith(Box("Box", "TestRed")));
    DrawFrame();
    glm::ivec4 box = Centre(), sky = PixelAt(4, Height - 4);
    EXPECT_GT(box.r, 60);
    EXPECT_LT(box.g, 25);
    EXPECT_LT(box.b, 25);
    EXPECT_GT(sky.b, sky.r) << "the sky is bluish above the horizon";
    EXPECT_EQ(window->Scene().Stats().meshDraws, 1);
}

TEST_F(RenderTest, TheCameraFieldOfViewSetsHowLargeAMeshShows) {
    // Just beside the box's edge at 60 degrees; inside it at 20.
    const int x = Width / 2 + 60;
    // Going from 60 to 20 degrees magnifies the picture by tan 30 / tan 10, about 3.3 times, so
    // the same pixel moves from the sky onto the box without the box or the camera moving.
    LoadSceneText(SceneWith(Box("Box", "TestRed"), 60), "Wide");
    DrawFrame();
    // Red is bounded relative to blue because the sky at this height is bright in red too: the
    // outline test expects more than 100 there, so a fixed limit of 60 would reject it.
    EXPECT_LT(PixelAt(x, Height / 2).r, 60 + PixelAt(x, Height / 2).b);
    LoadSceneText(SceneWith(Box("Box", "TestRed"), 20), "Narrow");
    DrawFrame();
    EXPECT_GT(PixelAt(x, Height / 2).r, 60);
    EXPECT_LT(PixelAt(x, Height / 2).b, 25);
}

TEST_F(RenderTest, TheDirtMaskDarkensAndTheEmissionKeywordLights) {
    Texture mask(4, 4, glm::vec4(0, 1, 0, 1));  // green 1: all dirt
    // SavePng writes to a path while WriteAsset takes the content, so the mask goes through a
    // temporary file. The process id in its name keeps test programs running side by side from
    // overwriting each other's mask.
    ASSERT_TRUE(mask.SavePng("/tmp/scrubline-window-mask-" + std::to_string(::getpid()) + ".png"));
    std::ifstream in("/tmp/scrubline-window-mask-" + std::to_string(::getpid()) + ".png", std::ios::binary);
    WriteAsset("textures/AllDirt.png", std::string(std::istreambuf_iterator<char>(in), {}));
    WriteAsset("materials/White.json", R"({"color": [1, 1, 1, 1]})");
    // Dirty differs from White in the mask alone, so a darker centre pixel can be put down to the
    // mask.
    WriteAsset("materials/Dirty.json", R"({"color": [1, 1, 1, 1], "textures": {"_DirtMask": "AllDirt"}})");
    WriteAsset("materials/Glowing.json",
               R"({"color": [1, 0, 0, 1], "colors": {"_EmissionColor": [0, 0, 1, 1]}, "keywords": ["_EMISSION"]})");

    LoadSceneText(SceneWith(Box("Box", "White")), "Clean");
    DrawFrame();
    glm::ivec4 clean = Centre();
    LoadSceneText(SceneWith(Box("Box", "Dirty")), "Dirty");
    DrawFrame();
    glm::ivec4 dirty = Centre();
    EXPECT_LT(dirty.r + dirty.g + dirty.b, (clean.r + clean.g + clean.b) / 2) << "the mask's dirt shows";
    EXPECT_GT(dirty.r, dirty.b) << "dirt is brownish";
    LoadSceneText(SceneWith(Box("Box", "Glowing")), "Glowing");
    DrawFrame();
    // The base colour is pure red, so strong blue at the centre has to come from the emission
    // colour.
    EXPECT_GT(Centre().b, 200) << "the emission colour is added";
}

TEST_F(RenderTest, ATextureThatFailsToLoadLeavesAPlainColourAndSaysWhich) {
    WriteAsset("textures/Broken.png", "this is not a picture");
    WriteAsset("materials/BrokenTexture.json", R"({"color": [1, 1, 1, 1], "textures": {"_MainTex": "Broken"}})");
    LoadSceneText(SceneWith(Box("Box", "BrokenTexture")));
    DrawFrame();
    EXPECT_TRUE(log->ContainsPart("Broken")) << "the log names the file";
    glm::ivec4 a = Centre(), b = PixelAt(Width / 2 + 20, Height / 2 - 20);
    EXPECT_GT(a.r, 40);
    EXPECT_EQ(a, b) << "one plain colour over the face";
}

TEST_F(RenderTest, AHighlightedObjectHasAnOutlineAroundIt) {
    const std::string outline = R"(, {"type": "Outline", "outlineColor": [0, 1, 0, 1], "outlineWidth": 6})";
    LoadSceneText(SceneWith(Box("Box", "TestRed", outline)));
    DrawFrame();
    EXPECT_EQ(window->Scene().Stats().outlineDraws, 1);
    // Walk right from the centre past the box's edge: the first non-red pixels are the outline's.
    int x = Width / 2;
    while (x < Width - 1 && PixelAt(x, Height / 2).r > 60) ++x;
    // Two pixels past the first non-red one lands within the band of width 6 and not on an edge
    // pixel that may blend both colours; 20 pixels past it is beyond the band.
    glm::ivec4 edge = PixelAt(x + 2, Height / 2);
    EXPECT_GT(edge.g, 200);
    EXPECT_LT(edge.r, 40);
    EXPECT_GT(PixelAt(x + 20, Height / 2).r, 100) << "and only a few pixels wide: the sky is beyond";
}

TEST_F(RenderTest, LinesAndParticlesAreDrawn) {
    LoadSceneText(SceneWith(R"({"name": "Line", "components": [
      {"type": "LineRenderer", "positions": [[-10, 0, 0], [10, 0, 0]], "startWidth": 0.4, "endWidth": 0.4,
       "startColor": [1, 0, 1, 1], "endColor": [1, 0, 1, 1]}]})"));
    DrawFrame();
    glm::ivec4 line = Centre();
    EXPECT_GT(line.r, 200);
    EXPECT_GT(line.b, 200);
    EXPECT_LT(line.g, 40);

    // With speed 0 the particles stay at the emitter, 2 units in front of the camera at z -5, and
    // the lifetime of 5 keeps them alive for the draw. That makes the count of exactly 20 hold.
    LoadSceneText(SceneWith(R"({"name": "Spray", "position": [0, 0, -3], "components": [
      {"type": "ParticleSystem", "startSize": 0.5, "startSpeed": 0, "startLifetime": 5}]})"), "Spray");
    runtime->FindObjectOfType<ParticleSystem>()->Emit(20);
    DrawFrame();
    EXPECT_EQ(window->Scene().Stats().particles, 20);
    glm::ivec4 water = Centre();
    EXPECT_GT(water.b, 200);
    EXPECT_GT(water.b, water.r);
}

TEST_F(RenderTest, TheInterfaceDrawsFillAmountsGroupAlphaTextsAndImmediateCalls) {
    // Cover is large enough to paint the whole window blue, so a single corner pixel tells whether
    // the alpha 0 of its parent group reached it.
    LoadSceneText(R"({"objects": [
      {"name": "Gui", "components": [{"type": "RedSquare"}]},
      {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Gauge", "components": [
          {"type": "RectTransform", "anchoredPosition": [0, -60], "sizeDelta": [200, 40]},
          {"type": "Image", "color": [1, 1, 0, 1], "imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": 0.5}]},
        {"name": "Hidden", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup", "alpha": 0}], "children": [
          {"name": "Cover", "components": [{"type": "RectTransform", "sizeDelta": [2000, 2000]},
                                           {"type": "Image", "color": [0, 0, 1, 1]}]}]},
        {"name": "Label", "components": [
          {"type": "RectTransform", "anchoredPosition": [0, 60], "sizeDelta": [200, 40]},
          {"type": "Text", "text": "OBJECTIVE", "fontSize": 30, "color": [1, 1, 1, 1], "alignment": "MiddleCenter"}]}
      ]}]})");
    Frames(1);  // a drawing pass of the immediate-mode GUI
    DrawFrame();
    // The gauge spans x 60..260 at y 60: filled from the left to its middle.
    EXPECT_EQ(PixelAt(100, 60), glm::ivec4(255, 255, 0, 255));
    // Half of the 200 wide gauge ends at 60 + 100 = 160, so x 100 lies in the filled part and x
    // 220 in the empty one.
    EXPECT_NE(PixelAt(220, 60), glm::ivec4(255, 255, 0, 255));
    // A group at alpha 0 draws nothing of its branch.
    EXPECT_NE(PixelAt(5, 5), glm::ivec4(0, 0, 255, 255));
    // The label's letters are white pixels inside its rectangle.
    int white = 0;
    // Each pixel adds 1 when all three channels are nearly white, else 0. A minimum count is used
    // because the exact shape of the letters depends on the font and its smoothing.
    for (int y = 160; y < 200; ++y)
        for (int x = 60; x < 260; ++x) white += PixelAt(x, y).r > 230 && PixelAt(x, y).g > 230 && PixelAt(x, y).b > 230;
    EXPECT_GT(white, 50);
    // The immediate-mode call: x 10..60 and y 10..50 from the top left.
    EXPECT_EQ(PixelAt(30, Height - 30), glm::ivec4(255, 0, 0, 255));
    EXPECT_NE(PixelAt(70, Height - 30), glm::ivec4(255, 0, 0, 255));
}

TEST_F(RenderTest, AWindowWithoutAreaOrMinimisedSkipsDrawingAndKeepsTheScreenSize) {
    LoadSceneText(SceneWith(Box("Box", "TestRed")));
    // A size without area makes Draw return false and must not reach the runtime, which keeps the
    // last usable screen size.
    window->OnResized(0, 0, *runtime);
    EXPECT_FALSE(window->Draw(*runtime));
    EXPECT_EQ(runtime->Options().screenSize, glm::vec2(Width, Height));
    Frames(3);  // the game goes on
    window->OnResized(200, 100, *runtime);
    // The runtime gets the canvas size worked out from the window, not the raw 200 by 100, while
    // ReadPixels follows the real window: 200 * 100 * 4 = 80000 bytes.
    EXPECT_EQ(runtime->Options().screenSize, Window::CanvasSize({200, 100}));
    EXPECT_TRUE(window->Draw(*runtime));
    EXPECT_EQ(window->ReadPixels().size(), 200u * 100u * 4u);
    // Being minimised is separate from the size: the window still has 200 by 100 here, yet Draw
    // declines, and restoring it needs no new OnResized.
    window->OnMinimised(true);
    EXPECT_FALSE(window->Draw(*runtime));
    window->OnMinimised(false);
    EXPECT_TRUE(window->Draw(*runtime));
}

}  // namespace
