/*
 * Tests a panel that is scrubbed by stamping a brush into a dirt mask, where a pixel's green is
 * the dirt left on it. A stamp multiplies the mask's green by the brush's, so 0 takes everything
 * and 1 takes nothing, and the panel's running dirt amount must keep matching the sum of the mask.
 * Most tests build a panel with MakePanel and stamp through Something() with a made-up hit; the
 * last one goes through camera and pointer. A stamp too close to the previous one is skipped, so
 * tests that need two stamps to land keep them more than six pixels apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "engine/core/Input.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/SolarPanel.h"
#include "tests/game/cleaning/CleaningFixture.h"

using namespace game;

namespace {

// A texture whose green is `green(x, y)` in bytes, red and blue as given.
std::shared_ptr<engine::Texture> Filled(int w, int h, const std::function<int(int, int)>& green, float redBlue = 0) {
    auto t = std::make_shared<engine::Texture>(w, h);
    // x runs in the outer loop, so green is called column by column. A random filler gives the
    // same picture a second time because this order is fixed.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) t->SetPixel(x, y, {redBlue, static_cast<float>(green(x, y)) / 255.0f, redBlue, 1});
    t->Apply();
    return t;
}
std::shared_ptr<engine::Texture> Flat(int w, int h, int green) {
    return Filled(w, h, [green](int, int) { return green; });
}
// Rounds instead of cutting off, since a byte divided by 255 and multiplied back can come out
// slightly below the whole number.
int GreenAt(const engine::Texture& t, int x, int y) { return static_cast<int>(std::lround(t.GetPixel(x, y).g * 255)); }
// Adds whole bytes, so the sum is exact and can be compared with the panel's float amount times
// 255.
long GreenSum(const engine::Texture& t) {
    long sum = 0;
    for (int x = 0; x < t.Width(); ++x)
        for (int y = 0; y < t.Height(); ++y) sum += GreenAt(t, x, y);
    return sum;
}
engine::RaycastHit HitAt(float u, float v) {
    engine::RaycastHit hit;
    hit.textureCoord = {u, v};
    return hit;
}

class SolarPanelTest : public cleaningtest::CleaningFixture {
protected:
    // A panel on a switched-off object, so that its creation runs once the fields are in.
    SolarPanel* MakePanel(std::shared_ptr<engine::Texture> mask, std::shared_ptr<engine::Texture> brush,
                          const std::string& name = "Panel") {
        auto* o = engine::GameObject::Create(name);
        o->SetActive(false);
        auto* renderer = o->AddComponent<engine::MeshRenderer>();
        // Renderer and panel start out with the same shared material, which lets a test see that
        // creation swaps in a copy.
        renderer->materials = {dirty};
        auto* panel = o->AddComponent<SolarPanel>();
        panel->dirtMaskTextureBase = std::move(mask);
        panel->dirtBrush = std::move(brush);
        panel->material = dirty;
        panel->Clean = clean;
        o->SetActive(true);
        return panel;
    }
    std::shared_ptr<engine::Material> Drawn(SolarPanel& p) {
        return p.GetGameObject().GetComponent<engine::MeshRenderer>()->SharedMaterial();
    }

    std::shared_ptr<engine::Material> dirty = std::make_shared<engine::Material>("Dirty");
    std::shared_ptr<engine::Material> clean = std::make_shared<engine::Material>("Clean");
};

TEST_F(SolarPanelTest, CreationCopiesTheMaskIntoItsOwnTextureAndMaterialAndSumsTheDirt) {
    // y stays below 40, so no two pixels share a green, and a swapped or shifted copy would show.
    // The largest value, 5 x 40 + 3 = 203, still fits in a byte.
    auto mask = Filled(6, 4, [](int x, int y) { return 40 * x + y; });
    const auto asset = mask->Rgba();
    SolarPanel* panel = MakePanel(mask, Flat(3, 3, 0));
    ASSERT_NE(panel->dirtMaskTexture, nullptr);
    EXPECT_NE(panel->dirtMaskTexture, mask);
    EXPECT_EQ(panel->dirtMaskTexture->Rgba(), asset);
    EXPECT_NE(panel->material, dirty) << "its own copy of the dirty material";
    EXPECT_EQ(panel->material->GetTexture("_DirtMask"), panel->dirtMaskTexture);
    EXPECT_EQ(dirty->GetTexture("_DirtMask"), nullptr) << "the shared material is left alone";
    EXPECT_EQ(Drawn(*panel), panel->material);
    // The total is counted in pixels of full dirt: the greens add up to 2436, which makes about
    // 9.55.
    EXPECT_FLOAT_EQ(panel->dirtAmountTotal, static_cast<float>(GreenSum(*mask)) / 255.0f);
    EXPECT_EQ(panel->dirtAmount, panel->dirtAmountTotal);
    EXPECT_EQ(panel->GetDirtAmount(), 1.0f);
    EXPECT_FALSE(panel->Cleaned());
}

TEST_F(SolarPanelTest, AStampLeavesTheBrushsShareOfTheDirtAndTakesTheRest) {
    // The brush's centre takes everything, its ring leaves half, its corners all.
    auto brush = Filled(3, 3, [](int x, int y) { return x == 1 && y == 1 ? 0 : (x == 1 || y == 1) ? 128 : 255; });
    SolarPanel* panel = MakePanel(Flat(40, 30, 200), brush);
    panel->Something(HitAt(0.25f, 0.5f));  // pixel (10, 15)
    const engine::Texture& m = *panel->dirtMaskTexture;
    EXPECT_EQ(panel->lastPaintPixelPosition, glm::ivec2(10, 15));
    EXPECT_EQ(GreenAt(m, 10, 15), 0);
    EXPECT_EQ(GreenAt(m, 9, 15), 100);  // 128 x 200 / 255
    EXPECT_EQ(GreenAt(m, 10, 16), 100);
    EXPECT_EQ(GreenAt(m, 11, 16), 200) << "a brush pixel of green 1 leaves the dirt";
    EXPECT_EQ(GreenAt(m, 12, 15), 200) << "outside the brush";
    EXPECT_EQ(m.GetPixel(11, 16), glm::vec4(0, 200.0f / 255, 0, 1)) << "written as green only";
    // The centre loses its 200 and each of the four ring pixels 100, so 600 out of 240000 are
    // gone.
    const long removed = 200 + 4 * 100;
    EXPECT_NEAR(panel->dirtAmount, (40.0f * 30 * 200 - removed) / 255.0f, 1e-3f);

    // Going straight back to (10, 15) would be skipped as too close, so a stamp further away comes
    // first. The third stamp then halves the 100 left at (9, 15): 128 x 100 / 255 is 50.2, stored
    // as 50.
    panel->Something(HitAt(0.45f, 0.5f));  // pixel (18, 15): 8 away
    panel->Something(HitAt(0.25f, 0.5f));  // back on the first stamp: only what is left goes
    EXPECT_EQ(GreenAt(m, 9, 15), 50);
    EXPECT_EQ(GreenSum(m), static_cast<long>(std::lround(panel->dirtAmount * 255)));
}

TEST_F(SolarPanelTest, AStampWithinSixPixelsOfTheLastOneIsSkipped) {
    struct Case {
        // The distance is the sum of both axes: (3, 3) gives 6 and is skipped, (4, 3) gives 7 and
        // stamps, although in a straight line it is 5 away and so nearer than (6, 0).
        int x, y;
        bool stamps;
    } const cases[] = {{3, 3, false}, {6, 0, false}, {0, 6, false}, {4, 3, true}, {7, 0, true}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Each case needs a new panel, because the distance is measured from the last stamp and
        // starts out from (0, 0). The one-pixel brush of green 0 clears just the pixel it hits.
        SolarPanel* panel = MakePanel(Flat(100, 100, 255), Flat(1, 1, 0));
        // The added half aims at the middle of the pixel: 3.5 / 100 of a width of 100 falls in
        // pixel 3 with room for rounding.
        panel->Something(HitAt((static_cast<float>(c.x) + 0.5f) / 100, (static_cast<float>(c.y) + 0.5f) / 100));
        EXPECT_EQ(GreenAt(*panel->dirtMaskTexture, c.x, c.y), c.stamps ? 0 : 255) << "from the start's (0, 0)";
        engine::Destroy(&panel->GetGameObject());
        Frames(1);
    }
}

// Stamps that reach past the mask take only the pixels on it: the dirt left always equals the
// mask's green sum, the edge pixels are taken once, and the upload covers the clipped stamp.
struct ClipCase {
    const char* what;
    int maskW, maskH, brushW, brushH;
    float u, v;
    engine::PixelRect taken;  // the mask pixels the stamp scrubs
};
// gtest finds this function through the argument's namespace and prints the label instead of the
// raw bytes of the struct.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.what; }

class SolarPanelClipTest : public SolarPanelTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(SolarPanelClipTest, AStampIsClippedToTheMask) {
    const ClipCase& c = GetParam();
    // Leaving half makes a double stamp visible: a pixel taken twice would drop from 128 to 64,
    // while a brush of 0 would hide it.
    SolarPanel* panel = MakePanel(Flat(c.maskW, c.maskH, 255), Flat(c.brushW, c.brushH, 128));  // leaves half
    // Read after creation, so that the changed rectangle further down covers the stamp alone.
    const std::uint64_t before = panel->dirtMaskTexture->AppliedVersion();
    panel->Something(HitAt(c.u, c.v));
    const engine::Texture& m = *panel->dirtMaskTexture;
    for (int x = 0; x < c.maskW; ++x)
        for (int y = 0; y < c.maskH; ++y) {
            const bool inside = x >= c.taken.x && x < c.taken.x + c.taken.width && y >= c.taken.y && y < c.taken.y + c.taken.height;
            ASSERT_EQ(GreenAt(m, x, y), inside ? 128 : 255) << x << "," << y;
        }
    EXPECT_EQ(m.ChangedSince(before), c.taken);
    EXPECT_EQ(static_cast<long>(std::lround(panel->dirtAmount * 255)), GreenSum(m));
    // A scrubbed pixel loses 127 of 255. For "u at 1" that happens to 10 of 63 pixels, so 1270 /
    // 16065 is gone and about 0.921 is left.
    EXPECT_NEAR(panel->GetDirtAmount(), 1.0 - 127.0 * c.taken.width * c.taken.height / (255.0 * c.maskW * c.maskH), 1e-6);
}

// Each rectangle starts at the hit pixel minus half the brush, rounded down, and is then cut to
// the mask. For u = 1 on a width of 9 the hit is pixel 9; the 5 wide brush starts at 7 and would
// reach 11, so columns 7 and 8 remain. v = 0.5 on a height of 7 is pixel 3, which gives rows 1 to
// 5.
INSTANTIATE_TEST_SUITE_P(
    Edges, SolarPanelClipTest,
    ::testing::Values(ClipCase{"u at 1", 9, 7, 5, 5, 1.0f, 0.5f, {7, 1, 2, 5}},
                      ClipCase{"v at 1", 9, 7, 5, 5, 0.5f, 1.0f, {2, 5, 5, 2}},
                      ClipCase{"the far corner", 9, 7, 5, 5, 1.0f, 1.0f, {7, 5, 2, 2}},
                      ClipCase{"a brush larger than the mask", 9, 7, 15, 12, 0.5f, 0.5f, {0, 0, 9, 7}},
                      ClipCase{"odd sizes inside", 37, 23, 6, 3, 0.5f, 0.5f, {15, 10, 6, 3}}),
    [](const auto& info) {
        // Test names cannot hold blanks, so the label's blanks become underscores.
        std::string n = info.param.what;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

// What the GPU keeps, taken from each stamp's recorded rectangle only, matches the whole mask.
TEST_F(SolarPanelTest, TheRectanglesOfTheStampsRebuildTheWholeMask) {
    // The fixed seed makes the run repeatable and lets the last check draw the same mask again.
    std::mt19937 rng(9);
    auto mask = Filled(53, 41, [&](int, int) { return static_cast<int>(rng() % 256); });
    auto brush = Filled(8, 5, [&](int, int) { return static_cast<int>(rng() % 256); });
    SolarPanel* panel = MakePanel(mask, brush);
    const engine::Texture& m = *panel->dirtMaskTexture;
    // Plays the part of the GPU's copy: it starts as the whole mask and from here on receives just
    // the changed rectangles.
    std::vector<std::uint8_t> gpu = m.Rgba();
    std::uint64_t uploaded = m.AppliedVersion();
    // The range goes a little beyond 0 to 1 to bring in hits past the edges.
    std::uniform_real_distribution<float> uv(-0.05f, 1.05f);
    size_t sent = 0;
    for (int stamp = 0; stamp < 300; ++stamp) {
        panel->Something(HitAt(uv(rng), uv(rng)));
        const engine::PixelRect r = m.ChangedSince(uploaded);
        ASSERT_LE(r.width, 8);
        ASSERT_LE(r.height, 5);
        for (int row = r.y; row < r.y + r.height; ++row) {
            // Rows of 53 pixels follow each other with 4 bytes per pixel: row 2, column 3 starts
            // at byte (2 x 53 + 3) x 4 = 436.
            const size_t from = (static_cast<size_t>(row) * 53 + static_cast<size_t>(r.x)) * 4;
            std::copy_n(m.Rgba().begin() + static_cast<long>(from), static_cast<size_t>(r.width) * 4,
                        gpu.begin() + static_cast<long>(from));
        }
        sent += static_cast<size_t>(r.width) * static_cast<size_t>(r.height);
        // Without moving this mark forward the next rectangle would cover this stamp as well.
        uploaded = m.AppliedVersion();
    }
    EXPECT_EQ(gpu, m.Rgba());
    // 300 stamps of at most 8 x 5 pixels make 12000; sending the whole mask each time would take
    // 300 x 2173.
    EXPECT_LT(sent, 300u * 40u + 1);
    EXPECT_EQ(static_cast<long>(std::lround(panel->dirtAmount * 255)), GreenSum(m));
    // The mask took the first 2173 draws of seed 9, before the brush, so a new generator with that
    // seed gives the original picture. The lambda is mutable because each draw changes the
    // captured generator.
    EXPECT_EQ(mask->Rgba(), Filled(53, 41, [&, copy = std::mt19937(9)](int, int) mutable {
                  return static_cast<int>(copy() % 256);
              })->Rgba())
        << "the asset is never written";
}

TEST_F(SolarPanelTest, BelowTheLimitItTakesTheCleanLookAndFlashesForOneSecond) {
    // A 10 x 10 mask and a 3 x 3 brush that takes everything: each stamp takes 9 of 100 pixels.
    SolarPanel* panel = MakePanel(Flat(10, 10, 255), Flat(3, 3, 0));
    // The stamps sit in different corners, wholly on the mask and 7 pixels apart, so none is
    // clipped, overlaps another or is skipped: 91 and then 82 pixels are left.
    panel->Something(HitAt(0.15f, 0.85f));  // (1, 8)
    panel->Something(HitAt(0.85f, 0.85f));  // (8, 8)
    Frames(1);
    EXPECT_NEAR(panel->GetDirtAmount(), 0.82f, 1e-6f);
    EXPECT_EQ(Drawn(*panel), panel->material) << "82 % left is not below 80 %";
    panel->Something(HitAt(0.85f, 0.15f));  // (8, 1): 73 % left
    Frames(1);
    EXPECT_EQ(Drawn(*panel), clean);
    EXPECT_TRUE(clean->IsKeywordEnabled("_EMISSION"));
    // The clean look comes first; Cleaned() stays false until the flash has ended.
    EXPECT_FALSE(panel->Cleaned());
    Step(0.9);
    EXPECT_TRUE(clean->IsKeywordEnabled("_EMISSION"));
    Step(0.2);
    EXPECT_FALSE(clean->IsKeywordEnabled("_EMISSION"));
    EXPECT_TRUE(panel->Cleaned());
    panel->Something(HitAt(0.15f, 0.15f));  // (1, 1): scrubbing goes on, to no further effect
    Step(1.5);
    EXPECT_NEAR(panel->GetDirtAmount(), 0.64f, 1e-6f);
    EXPECT_FALSE(clean->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(Drawn(*panel), clean);
}

TEST_F(SolarPanelTest, TwoPanelsKeepTheirOwnMasks) {
    // Both panels get the same mask, so one that wrote to the asset instead of its own copy would
    // be noticed in the comparison with b.
    auto mask = Flat(20, 20, 255);
    SolarPanel* a = MakePanel(mask, Flat(4, 4, 0), "A");
    SolarPanel* b = MakePanel(mask, Flat(4, 4, 0), "B");
    a->Something(HitAt(0.5f, 0.5f));
    EXPECT_LT(a->GetDirtAmount(), 1.0f);
    EXPECT_EQ(b->GetDirtAmount(), 1.0f);
    EXPECT_EQ(b->dirtMaskTexture->Rgba(), mask->Rgba());
    EXPECT_NE(a->material, b->material);
    EXPECT_EQ(b->material->GetTexture("_DirtMask"), b->dirtMaskTexture);
}

TEST_F(SolarPanelTest, MissingTexturesAreReportedAndNothingIsScrubbed) {
    SolarPanel* noMask = MakePanel(nullptr, Flat(3, 3, 0), "NoMask");
    EXPECT_TRUE(log->ContainsPart("SolarPanel 'NoMask': no dirt mask texture"));
    noMask->Something(HitAt(0.5f, 0.5f));
    SolarPanel* noBrush = MakePanel(Flat(8, 8, 255), nullptr, "NoBrush");
    EXPECT_TRUE(log->ContainsPart("SolarPanel 'NoBrush': no dirt brush texture"));
    noBrush->Something(HitAt(0.5f, 0.5f));
    EXPECT_EQ(noBrush->GetDirtAmount(), 1.0f);
    // Green 0 everywhere gives a total of 0, so there is no amount to measure a share against.
    MakePanel(Flat(8, 8, 0), Flat(3, 3, 0), "Spotless");
    EXPECT_TRUE(log->ContainsPart("SolarPanel 'Spotless': the dirt mask holds no dirt"));
    // Longer than the one-second flash, so a panel that had taken the clean look by mistake would
    // report Cleaned() by now.
    Step(1.2);
    EXPECT_FALSE(noMask->Cleaned());
    EXPECT_FALSE(noBrush->Cleaned());
}

// Through the pointer: a camera looks down on the panel; the pointer resting on it scrubs once,
// moving it scrubs along its way; no button is held.
TEST_F(SolarPanelTest, ThePointerScrubsThePanelUnderItWithoutAPress) {
    // The camera at height 3 is turned 90 degrees about x to look straight down. The panel is
    // inactive in the scene because its textures are set from code before its creation runs. With
    // a limit of 0 the share of dirt cannot fall below it, so the panel does not turn clean during
    // the test.
    LoadSceneText(R"({"objects": [
      {"id": "Eye", "name": "Eye", "position": [0, 3, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera"}]},
      {"id": "Panel", "name": "Panel", "active": false, "scale": [0.2, 1, 0.2], "components": [
        {"type": "MeshFilter", "sharedMesh": "Primitive/Plane"}, {"type": "MeshCollider"},
        {"type": "MeshRenderer"}, {"type": "SolarPanel", "cam": "Eye", "limit": 0}]}]})");
    auto* panel = Get<SolarPanel>("Panel");
    ASSERT_NE(panel, nullptr);
    panel->dirtMaskTextureBase = Flat(64, 64, 255);
    panel->dirtBrush = Flat(8, 8, 0);
    Obj("Panel")->SetActive(true);
    Frames(2);
    const glm::vec2 centre = engine::Input::ScreenSize() * 0.5f;
    engine::InputState hover;
    hover.mousePosition = centre;
    engine::Input::Feed(hover);
    Frames(3);
    // The 8 x 8 brush takes 64 of 4096 pixels and leaves 0.984375. The other frames hit the same
    // place and are skipped as too close.
    EXPECT_NEAR(panel->GetDirtAmount(), 1.0f - 64.0f / 4096.0f, 1e-6f) << "one stamp while it rests";
    // Moves 25 screen pixels per frame. Some of these steps may be too short on the mask to stamp,
    // so the check below just asks for more dirt gone than one stamp takes.
    for (int i = 1; i <= 10; ++i) {
        hover.mousePosition = centre + glm::vec2(25.0f * static_cast<float>(i), 0);
        engine::Input::Feed(hover);
        Frames(1);
    }
    EXPECT_LT(panel->GetDirtAmount(), 1.0f - 64.0f / 4096.0f - 1e-6f) << "it follows the pointer";
    hover.mousePosition = {5, 5};  // off the panel
    engine::Input::Feed(hover);
    // Read before the frames run, so that scrubbing with the pointer off the panel would show as a
    // difference.
    const float left = panel->GetDirtAmount();
    Frames(3);
    EXPECT_EQ(panel->GetDirtAmount(), left);
}

}  // namespace
