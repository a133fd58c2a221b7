/*
 * Checks that the GPU caches send just what changed. The plain TEST cases call the caches' static
 * helpers on data in memory and need no display; the UploadTest cases use the fixture's window and
 * read the caches' upload counters. Those counters are compared around a draw or a Get, so a
 * baseline has to be taken after the first full upload and before the edit.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/window/GpuMeshCache.h"
#include "engine/window/GpuTextureCache.h"
#include "tests/window/WindowFixture.h"

using namespace engine;

namespace {

// The range is half open: changes at 3 and 6 give {3, 7}, with the untouched 4 and 5 inside it,
// and a change at the last index 9 moves the end to 10. Equal arrays give {0, 0}, and an empty
// earlier array counts as wholly changed.
TEST(ChangedRange, FindsTheSpanOfChangedColours) {
    std::vector<glm::vec4> a(10, glm::vec4(1));
    auto b = a;
    EXPECT_EQ(GpuMeshCache::ChangedRange(a, b), (std::pair<size_t, size_t>{0, 0}));
    b[3] = glm::vec4(0);
    b[6] = glm::vec4(0);
    EXPECT_EQ(GpuMeshCache::ChangedRange(a, b), (std::pair<size_t, size_t>{3, 7}));
    b[9] = glm::vec4(0);
    EXPECT_EQ(GpuMeshCache::ChangedRange(a, b), (std::pair<size_t, size_t>{3, 10}));
    EXPECT_EQ(GpuMeshCache::ChangedRange({}, b), (std::pair<size_t, size_t>{0, 10}));
}

TEST(ChangedRect, FindsTheRectangleOfChangedPixels) {
    Texture t(8, 6, glm::vec4(1));
    // This has to be a copy, which auto makes even from a reference; otherwise the later SetPixel
    // calls would change both sides of the comparison.
    auto before = t.Rgba();
    EXPECT_EQ(GpuTextureCache::ChangedRect(before, t.Rgba(), 8, 6).width, 0);
    t.SetPixel(2, 1, glm::vec4(0));
    t.SetPixel(5, 3, glm::vec4(0));
    auto r = GpuTextureCache::ChangedRect(before, t.Rgba(), 8, 6);
    EXPECT_EQ(r.x, 2);
    EXPECT_EQ(r.y, 1);
    // Both end pixels count: columns 2 to 5 make a width of 4 and rows 1 to 3 a height of 3.
    EXPECT_EQ(r.width, 4);
    EXPECT_EQ(r.height, 3);
}

TEST(ClosedMeshes, AreTheOnesWhoseEveryEdgeHasTwoTriangles) {
    std::string error;
    struct Case {
        const char* name;
        bool closed;
    };
    // The plane is the open case: the edges along its border belong to one triangle each.
    for (Case c : {Case{"Primitive/Box", true}, Case{"Primitive/Box:4", true}, Case{"Primitive/Sphere", true},
                   Case{"Primitive/Cylinder", true}, Case{"Primitive/Plane", false}}) {
        auto mesh = Primitives::FromName(c.name, error);
        ASSERT_TRUE(mesh) << error;
        EXPECT_EQ(GpuMeshCache::IsClosed(*mesh), c.closed) << c.name;
    }
}

class UploadTest : public window_test::WindowFixture {};

// A washed mesh sends only the range of colours that changed; an unchanged one sends nothing.
TEST_F(UploadTest, AMeshIsUploadedOnceAndThenOnlyItsChangedColourRange) {
    LoadSceneText(R"({"objects": [
      {"name": "Eye", "tag": "MainCamera", "position": [0, 3, -3], "rotation": [45, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Floor", "scale": [3, 1, 3], "components": [
        {"type": "MeshFilter", "sharedMesh": "Primitive/Plane:10x10"},
        {"type": "MeshRenderer", "materials": ["VertexColor"]}]}]})");
    auto mesh = Obj("Floor")->GetComponent<MeshFilter>()->GetMesh();
    DrawFrame();
    EXPECT_EQ(window->Scene().Meshes().FrameStats().geometryUploads, 1);
    DrawFrame();
    UploadStats still = window->Scene().Meshes().FrameStats();
    EXPECT_EQ(still.geometryUploads + still.colorUploads, 0);

    auto& colors = mesh->MutableColors();
    // Entries added here are white. The 11 colours expected below hold only if that equals what
    // the GPU already has for those vertices.
    colors.resize(static_cast<size_t>(mesh->VertexCount()), glm::vec4(1));
    for (size_t i = 30; i <= 40; ++i) colors[i] = glm::vec4(0.2f, 0.2f, 0.2f, 1);
    // The colours were edited through a plain reference, which the mesh cannot notice by itself.
    mesh->MarkColorsChanged();
    DrawFrame();
    const GpuMesh* gpu = window->Scene().Meshes().Find(mesh.get());
    ASSERT_NE(gpu, nullptr);
    EXPECT_EQ(gpu->lastFrame.geometryUploads, 0);
    EXPECT_EQ(gpu->lastFrame.colorUploads, 1);
    // Indices 30 to 40 inclusive are 11 colours of 16 bytes, 176 bytes in all.
    EXPECT_EQ(gpu->lastFrame.colorBytes, 11 * sizeof(glm::vec4));
}

TEST_F(UploadTest, AnAppliedTextureSendsOnlyItsChangedRectangle) {
    auto texture = std::make_shared<Texture>(64, 64, glm::vec4(1));
    texture->Apply();
    GpuTextureCache& cache = window->Scene().Textures();
    cache.Get(texture);
    size_t before = cache.uploadedBytes;
    for (int y = 10; y < 13; ++y)
        for (int x = 20; x < 24; ++x) texture->SetPixel(x, y, glm::vec4(0, 0, 0, 1));
    texture->Apply();
    cache.Get(texture);
    // The edit covers x 20 to 23 and y 10 to 12, so 4 * 3 pixels of 4 bytes make 48 bytes, against
    // 16384 for the whole texture.
    EXPECT_EQ(cache.uploadedBytes - before, 4u * 3u * 4u);
    cache.Get(texture);
    EXPECT_EQ(cache.uploadedBytes - before, 4u * 3u * 4u) << "nothing more until the next Apply";
}

// Uploads of the recorded rectangles only, with several applies between two of them as between
// frames, leave the GPU's copy equal to the whole texture.
TEST_F(UploadTest, RectangleUploadsLeaveTheGpuCopyEqualToTheWholeTexture) {
    auto texture = std::make_shared<Texture>(37, 23, glm::vec4(0, 1, 0, 1));  // not a power of two
    texture->Apply();
    GpuTextureCache& cache = window->Scene().Textures();
    cache.Get(texture);
    const size_t start = cache.uploadedBytes;
    std::mt19937 rng(3);
    for (int round = 0; round < 60; ++round) {
        // x runs from -2 to 37 and y from -2 to 23, so the 5 by 3 stamps hang over the edges and
        // some miss the texture entirely. The fixed seed repeats the same stamps in each run.
        const int x = static_cast<int>(rng() % 40) - 2, y = static_cast<int>(rng() % 26) - 2;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 5; ++i) texture->SetPixel(x + i, y + j, {0, float(rng() % 256) / 255.0f, 0, 1});
        texture->Apply();
        // Rounds 3, 7 and so on up to 59 upload, 15 times in all, so each upload has to cover the
        // changes of four applies.
        if (round % 4 == 3) cache.Get(texture);
    }
    const GLuint name = cache.Get(texture);
    std::vector<std::uint8_t> gpu(texture->Rgba().size());
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, gpu.data());
    EXPECT_EQ(gpu, texture->Rgba());
    EXPECT_LT(cache.uploadedBytes - start, 15u * 37u * 23u * 4u) << "never the whole texture each time";
}

}  // namespace
