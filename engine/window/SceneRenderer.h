#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/window/GlProgram.h"
#include "engine/window/GpuMeshCache.h"
#include "engine/window/GpuTextureCache.h"

namespace engine {

class Camera;
class Material;

// The light and sky every scene is drawn under.
struct SceneLighting {
    glm::vec3 sunDirection = glm::normalize(glm::vec3(-0.35f, -1.0f, -0.45f));  // where the light travels
    glm::vec3 sunColor{0.60f, 0.58f, 0.53f};
    glm::vec3 ambient{0.30f, 0.32f, 0.36f};
    glm::vec3 skyZenith{0.22f, 0.42f, 0.75f};
    glm::vec3 skyHorizon{0.72f, 0.80f, 0.88f};
    glm::vec3 ground{0.30f, 0.29f, 0.27f};
    glm::vec4 dirt{0.28f, 0.22f, 0.14f, 1.0f};  // what a dirt mask's full green looks like
    glm::vec4 water{0.70f, 0.85f, 1.0f, 0.55f};
};

// Counts of the latest frame.
struct SceneFrameStats {
    int meshDraws = 0, lineDraws = 0, particleDraws = 0, outlineDraws = 0;
    int particles = 0;
};

// Draws the loaded scenes through the main camera with OpenGL 3.3 core: meshes with their
// materials and vertex colours, dirt masks, line renderers, particles, outlines of highlighted
// objects, a directional light and a sky. Needs a current GL context; draws into the bound
// framebuffer, which must have depth and stencil.
class SceneRenderer {
public:
    SceneRenderer() = default;
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Compiles the shaders; false with the reason in `error`.
    bool Init(std::string& error);
    void Draw(glm::ivec2 viewport);

    SceneLighting lighting;
    const SceneFrameStats& Stats() const { return stats; }
    GpuMeshCache& Meshes() { return meshes; }
    GpuTextureCache& Textures() { return *textures; }

private:
    struct DrawItem;
    void DrawSky(const glm::mat4& viewProj, const glm::vec3& eye);
    void DrawMeshes(const glm::mat4& viewProj, const glm::vec3& eye, glm::ivec2 viewport);
    void DrawLines(const glm::mat4& viewProj, const glm::vec3& eye);
    void DrawParticles(const glm::mat4& viewProj, const Camera& camera);
    void SetMaterial(const Material& material);

    // The mesh shader per material kind: with a main texture, with a dirt mask.
    static constexpr int MainTexBit = 1, DirtMaskBit = 2, MeshVariants = 4;
    GlProgram meshPrograms[MeshVariants];
    GlProgram outlineProgram;        // the same vertices, one flat colour
    GlProgram* currentMesh = nullptr;  // the variant in use while drawing meshes
    GlProgram skyProgram, lineProgram, particleProgram;
    GpuMeshCache meshes;
    std::unique_ptr<GpuTextureCache> textures;
    GLuint emptyVao = 0;
    GLuint lineVao = 0, lineBuffer = 0;
    GLuint particleVao = 0, particleBuffer = 0;
    SceneFrameStats stats;
};

}  // namespace engine
