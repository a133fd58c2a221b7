/*
 * Exercises Texture as a grid of 8-bit RGBA pixels: clamped reads and writes, whole-texture
 * copies, the record of changed rectangles, and PNG files. Writes become visible to ChangedSince
 * only after Apply, which raises AppliedVersion; a reader keeps the version it last copied and
 * asks for the rectangle changed since. The file tests write images into a temporary folder that
 * is made the first resource root, then load them both by path and by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stb_image_write.h>

#include <fstream>

#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "tests/common/TempFolder.h"

using namespace engine;

namespace {

constexpr float Byte = 1.0f / 255.0f;

void ExpectColor(const glm::vec4& actual, const glm::vec4& expected, const std::string& where) {
    // A channel stored as a byte can be off by half a step: 0.3 * 255 is 76.5, which must become
    // 76 or 77. The extra 0.01 of a step leaves room for float error.
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], Byte * 0.51f) << where << " channel " << c;
}

TEST(Texture, PixelsAreReadAndWrittenWithEdgesClamped) {
    Texture tex(4, 3, {0, 0, 0, 1});
    EXPECT_EQ(tex.Width(), 4);
    EXPECT_EQ(tex.Height(), 3);
    tex.SetPixel(0, 0, {1, 0, 0, 1});
    tex.SetPixel(3, 2, {0, 1, 0, 1});
    tex.SetPixel(2, 1, {0.3f, 0.5f, 0.7f, 0.2f});
    struct Case {
        int x, y;
        glm::vec4 expected;
    };
    const Case reads[] = {
        {0, 0, {1, 0, 0, 1}},     {-5, -1, {1, 0, 0, 1}},  // below and left of the corner: the corner
        {3, 2, {0, 1, 0, 1}},     {9, 7, {0, 1, 0, 1}},    // beyond the far corner
        {2, 1, {0.3f, 0.5f, 0.7f, 0.2f}}, {1, 1, {0, 0, 0, 1}},
        {2, -3, {0, 0, 0, 1}},    {-1, 2, {0, 0, 0, 1}},
    };
    for (auto& c : reads) ExpectColor(tex.GetPixel(c.x, c.y), c.expected, std::to_string(c.x) + "," + std::to_string(c.y));

    tex.SetPixel(10, -4, {0, 0, 1, 1});  // lands on the clamped pixel (3, 0)
    ExpectColor(tex.GetPixel(3, 0), {0, 0, 1, 1}, "clamped write");
    tex.SetPixel(1, 1, {2, -1, 0.5f, 1});  // channels are clamped to 0..1
    ExpectColor(tex.GetPixel(1, 1), {1, 0, 0.5f, 1}, "clamped channels");
}

TEST(Texture, GetAndSetPixelsCopyWholeTextures) {
    Texture a(3, 2, {0.2f, 0.4f, 0.6f, 1});
    a.SetPixel(2, 1, {1, 1, 1, 1});
    Texture b(3, 2, {0, 0, 0, 0});
    ASSERT_TRUE(b.SetPixels(a.GetPixels()));
    // Compares raw bytes, so the way from bytes to float colours and back must lose nothing.
    EXPECT_EQ(b.Rgba(), a.Rgba());
    LogCapture log;
    // A 3x2 texture needs six colours; a list of another size is refused and logged.
    EXPECT_FALSE(b.SetPixels(std::vector<glm::vec4>(5)));
    EXPECT_TRUE(log.ContainsPart("SetPixels got 5 colours for 3x2 pixels"));
    auto before = b.AppliedVersion();
    b.Apply();
    EXPECT_GT(b.AppliedVersion(), before);
}

class TextureFiles : public testing::Test {
protected:
    // The roots are static, so they are saved here before the temporary folder goes in front of
    // them, and put back by the destructor; otherwise later tests would search this folder too.
    TextureFiles() : roots(Resources::Roots()) {
        RegisterTypes();
        std::filesystem::create_directories(folder / "textures");
        Resources::AddRootFirst(folder.Path());
    }
    ~TextureFiles() override { Resources::SetRoots(roots); }
    test::TempFolder folder;
    std::vector<std::filesystem::path> roots;
    LogCapture log;
};

// A copy kept up to date from the recorded rectangles alone, as the GPU's is, ends equal to the
// texture, whether its owner takes every Apply or only every few; and the rectangles stay small.
TEST(Texture, TheRectanglesOfTheAppliesKeepACopyEqualToTheWholeTexture) {
    // 1 takes each rectangle alone, 3 needs the union of several applies, and 100 asks for more
    // applies than the texture remembers.
    for (int every : {1, 3, 100}) {
        SCOPED_TRACE("copied after every " + std::to_string(every) + " applies");
        Texture t(37, 20, {0, 1, 0, 1});  // not a power of two
        std::vector<std::uint8_t> copy = t.Rgba();
        std::uint64_t copied = t.AppliedVersion();
        std::mt19937 rng(5);
        // The range passes the edges on both axes, so some stamps are partly or wholly outside and
        // are clamped onto border pixels. Clamping can only shrink a stamp's rectangle, never
        // widen it beyond 4x3.
        std::uniform_int_distribution<int> px(-3, 40);
        size_t largest = 0;
        for (int round = 1; round <= 150; ++round) {
            const int x = px(rng), y = px(rng);
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 4; ++i) t.SetPixel(x + i, y + j, {0, float(round % 7) / 7.0f, 0, 1});
            t.Apply();
            // The last round is always copied, since 150 is no multiple of 100 and the final
            // comparison needs an up-to-date copy.
            if (round % every != 0 && round != 150) continue;
            const PixelRect r = t.ChangedSince(copied);
            largest = std::max(largest, size_t(r.width) * size_t(r.height));
            for (int row = r.y; row < r.y + r.height; ++row) {
                // Byte offset of the row's first changed pixel, at four bytes a pixel: for x 2,
                // row 1 it is (37 + 2) * 4 = 156. Only r.width pixels are copied, so a rectangle
                // that is too small leaves old bytes behind and fails the comparison.
                const size_t from = (size_t(row) * 37 + size_t(r.x)) * 4;
                std::copy_n(t.Rgba().begin() + long(from), size_t(r.width) * 4, copy.begin() + long(from));
            }
            copied = t.AppliedVersion();
        }
        EXPECT_EQ(copy, t.Rgba());
        if (every == 1) {
            EXPECT_LE(largest, 4u * 3u) << "one stamp's rectangle each";
        } else if (every == 100) {
            EXPECT_EQ(largest, 37u * 20u) << "older than the applies kept: the whole texture";
        }
    }
}

TEST(Texture, ChangedSinceCoversOnlyWhatWasWrittenAndApplied) {
    Texture t(8, 6);
    EXPECT_TRUE(t.ChangedSince(t.AppliedVersion()).Empty());
    t.SetPixel(2, 1, {0, 0, 0, 1});
    t.SetPixel(5, 3, {0, 0, 0, 1});
    EXPECT_TRUE(t.ChangedSince(t.AppliedVersion()).Empty()) << "nothing applied yet";
    const std::uint64_t before = t.AppliedVersion();
    t.Apply();
    // The smallest box around (2, 1) and (5, 3): columns 2 to 5 make a width of 4, rows 1 to 3 a
    // height of 3.
    EXPECT_EQ(t.ChangedSince(before), (PixelRect{2, 1, 4, 3}));
    t.SetPixel(20, -4, {0, 0, 0, 1});  // clamped to (7, 0), as written
    t.Apply();
    // From the older version both applies count, so the box grows to take in (7, 0): columns 2 to
    // 7, rows 0 to 3.
    EXPECT_EQ(t.ChangedSince(before), (PixelRect{2, 0, 6, 4}));
    // Each Apply raises the version by one, so before + 1 leaves out the first apply and only the
    // single clamped pixel remains.
    EXPECT_EQ(t.ChangedSince(before + 1), (PixelRect{7, 0, 1, 1}));
    // An Apply without writes still takes a version number; the before + 3 below counts on it.
    t.Apply();
    EXPECT_TRUE(t.ChangedSince(before + 2).Empty()) << "an Apply with nothing written";
    EXPECT_TRUE(t.SetPixels(std::vector<glm::vec4>(48, glm::vec4(1))));
    t.Apply();
    EXPECT_EQ(t.ChangedSince(before + 3), (PixelRect{0, 0, 8, 6}));
}

TEST_F(TextureFiles, PngIsReadWithRowZeroAtTheBottom) {
    // 2 x 2, top row first as PNG stores it: red, green / blue, half-transparent white.
    const unsigned char rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    std::string path = (folder / "textures" / "Tiles.png").string();
    // The last argument is the row stride: 2 pixels of 4 bytes.
    ASSERT_TRUE(stbi_write_png(path.c_str(), 2, 2, 4, rgba, 8));

    auto tex = Texture::LoadFile(path);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->Width(), 2);
    EXPECT_EQ(tex->Height(), 2);
    EXPECT_EQ(tex->name, "Tiles");
    ExpectColor(tex->GetPixel(0, 1), {1, 0, 0, 1}, "top left");
    ExpectColor(tex->GetPixel(1, 1), {0, 1, 0, 1}, "top right");
    ExpectColor(tex->GetPixel(0, 0), {0, 0, 1, 1}, "bottom left");
    ExpectColor(tex->GetPixel(1, 0), {1, 1, 1, 128 * Byte}, "bottom right");

    auto byName = Resources::Load<Texture>("Tiles");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->Rgba(), tex->Rgba());
    auto sprite = Resources::Load<Sprite>("Tiles");
    ASSERT_NE(sprite, nullptr);
    // The sprite must share the very texture object that loading by name gave, not a second copy
    // of the image.
    EXPECT_EQ(sprite->texture, byName);
    EXPECT_EQ(sprite->rect, glm::vec4(0, 0, 2, 2));

    // Saving has to turn the rows back to top first; if only one of load and save flipped them,
    // the bytes read back would differ.
    std::string saved = (folder / "saved.png").string();
    ASSERT_TRUE(tex->SavePng(saved));
    auto back = Texture::LoadFile(saved);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Rgba(), tex->Rgba());
}

TEST_F(TextureFiles, AFileThatIsNoImageIsRefusedWithItsName) {
    std::string path = (folder / "textures" / "Broken.png").string();
    // The extension lets the name lookup find the file, so Broken fails in decoding while Missing
    // fails in the search. Both end in null.
    std::ofstream(path) << "not a picture";
    EXPECT_EQ(Texture::LoadFile(path), nullptr);
    EXPECT_TRUE(log.ContainsPart("Could not read texture '" + path + "'"));
    EXPECT_EQ(Resources::Load<Texture>("Broken"), nullptr);
    EXPECT_EQ(Resources::Load<Texture>("Missing"), nullptr);
    EXPECT_EQ(Resources::Load<Sprite>("Missing"), nullptr);
}

}  // namespace
