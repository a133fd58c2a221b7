#include <gtest/gtest.h>

#include "engine/particles/ParticleSystem.h"
#include "engine/render/MeshFilter.h"
#include "engine/world/Camera.h"
#include "game/GameTypes.h"
#include "kit/KitTypes.h"
#include "tests/window/WindowFixture.h"

using namespace engine;

namespace {

class WashTest : public window_test::WindowFixture {};

// The water spray on a dirty surface: its washed part gets brighter on screen as it happens, and
// each frame sends the GPU only the colours that changed.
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
    Frames(2);
    DrawFrame();
    const int x = Width / 2 - 20, y = Height / 2 - 20, w = 40, h = 40;
    double before = MeanBrightness(x, y, w, h);

    runtime->FindObjectOfType<ParticleSystem>()->Play();
    Step(1.5);
    runtime->FindObjectOfType<ParticleSystem>()->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    Frames(1);
    DrawFrame();
    double after = MeanBrightness(x, y, w, h);
    EXPECT_GT(after, before + 20) << "before " << before << ", after " << after;

    const Mesh* mesh = Obj("Floor")->GetComponent<MeshFilter>()->sharedMesh.get();
    const GpuMesh* gpu = window->Scene().Meshes().Find(mesh);
    ASSERT_NE(gpu, nullptr);
    EXPECT_EQ(gpu->lastFrame.geometryUploads, 0);
    EXPECT_LT(gpu->lastFrame.colorBytes, static_cast<size_t>(mesh->VertexCount()) * sizeof(glm::vec4));
}

}  // namespace
