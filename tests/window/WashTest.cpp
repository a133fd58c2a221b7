#include <gtest/gtest.h>

#include "engine/particles/ParticleSystem.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Texture.h"
#include "engine/world/Camera.h"
#include "game/GameTypes.h"
#include "kit/KitTypes.h"
#include "tests/common/TempFolder.h"
#include "tests/window/WindowFixture.h"

using namespace engine;

namespace {

class WashTest : public window_test::WindowFixture {};

// The water spray on a dirty surface: between two screenshots its washed part got brighter, and
// the frame sent the GPU only the colours that changed.
TEST_F(WashTest, TheWashedPartOfADirtySurfaceGetsBrighterOnScreen) {
    kit::RegisterTypes();
    game::RegisterTypes();
    // Looking straight down at a dirty floor; the jet comes from above and hits its middle.
    LoadSceneText(R"({"objects": [
      {"name": "Eye", "tag": "MainCamera", "position": [0, 3, 0], "rotation": [90, 0, 0],
       "components": [{"type": "Camera", "fieldOfView": 60}]},
      {"template": "DirtySurface", "name": "Floor", "scale": [3, 1, 3],
       "set": {"": {"MeshFilter": {"sharedMesh": "Primitive/Plane:40x40"}}}},
      {"template": "WaterSpray", "name": "Jet", "position": [0, 2, 0], "rotation": [90, 0, 0]}
    ]})");
    test::TempFolder temp;
    // Mean brightness of the middle of a screenshot file.
    auto middleOf = [&](const std::string& file) {
        std::string error;
        EXPECT_TRUE(window->SaveScreenshot(file, error)) << error;
        auto shot = Texture::LoadFile(file);
        if (!shot) return -1.0;
        double sum = 0;
        for (int y = Height / 2 - 20; y < Height / 2 + 20; ++y)
            for (int x = Width / 2 - 20; x < Width / 2 + 20; ++x) {
                glm::vec4 p = shot->GetPixel(x, y);
                sum += (p.r + p.g + p.b) / 3 * 255;
            }
        return sum / 1600;
    };
    Frames(2);
    DrawFrame();
    double before = middleOf((temp / "before.png").string());

    runtime->FindObjectOfType<ParticleSystem>()->Play();
    Step(1.5);
    runtime->FindObjectOfType<ParticleSystem>()->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    Frames(1);
    DrawFrame();
    double after = middleOf((temp / "after.png").string());
    EXPECT_GT(after, before + 20) << "before " << before << ", after " << after;

    const Mesh* mesh = Obj("Floor")->GetComponent<MeshFilter>()->sharedMesh.get();
    const GpuMesh* gpu = window->Scene().Meshes().Find(mesh);
    ASSERT_NE(gpu, nullptr);
    EXPECT_EQ(gpu->lastFrame.geometryUploads, 0);
    EXPECT_LT(gpu->lastFrame.colorBytes, static_cast<size_t>(mesh->VertexCount()) * sizeof(glm::vec4));
}

}  // namespace
