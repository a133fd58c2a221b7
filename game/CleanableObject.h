#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace game {

// A dirty surface whose dirt lives in its mesh's vertex colours: black is dirty, white clean.
// Water hits brighten the vertices near them; once the mean dirt falls to minimumDirt the
// object turns white and counts one for the cleaning task.
//
// vertexColors is written only through the operations below, which keep a few derived values
// in step with it (the dirt total, the mesh's colours).
class CleanableObject : public engine::Component {
public:
    static constexpr float HitRadius = 0.5f;   // world units; vertices at or beyond it never change
    static constexpr float WhiteRadius = 0.2f; // world units; vertices within it turn white

    engine::Ref<engine::MeshFilter> meshFilter;
    std::vector<glm::vec4> vertexColors;  // one RGBA colour per vertex, 0..1; red is the grey level
    std::shared_ptr<engine::Mesh> mesh;   // this object's own copy of the mesh
    std::int32_t vertexLength = 0;
    // Mean dirt, 0 clean .. 1 black. After a hit it is the exact mean, from a running total of
    // the vertices' dirt that each hit adjusts by what it changed, instead of a float sum over
    // every vertex per hit: that sum costs the whole mesh per particle and drifts in its last
    // bits with the vertex count, so the two can differ by that rounding (and agree at 0).
    float remainingDirt = 0;
    float minimumDirt = 0;      // clean at or below this
    bool isCleaned = false;
    float maximumRange = 1.0f;  // upper bound of the random starting grey

    // Brightens the vertices near a world point.
    void UpdateVertexColors(const glm::vec3& particlePosition);
    // Mean over all vertices of (1 - red), summed in float in vertex order.
    float CalculateRemainingDirt() const;
    // Gives every vertex a random grey in [0, maximumRange], clamped to [0, 1].
    void RandomDirty();
    // Turns every vertex white and counts the object as cleaned.
    void Clean();
    // Takes the object's own mesh filter when none is set.
    void OnValidate();

    void Awake() override;
    void Start() override;

    static void Reflect(engine::TypeBuilder<CleanableObject>& t) {
        t.Field("meshFilter", &CleanableObject::meshFilter)
            .Field("vertexColors", &CleanableObject::vertexColors)
            .Field("mesh", &CleanableObject::mesh)
            .Field("vertexLength", &CleanableObject::vertexLength)
            .Field("remainingDirt", &CleanableObject::remainingDirt)
            .Field("minimumDirt", &CleanableObject::minimumDirt)
            .Field("isCleaned", &CleanableObject::isCleaned)
            .Field("maximumRange", &CleanableObject::maximumRange)
            .Op("RandomDirty", &CleanableObject::RandomDirty)
            .Op("Clean", &CleanableObject::Clean)
            .Op("CalculateRemainingDirt", &CleanableObject::CalculateRemainingDirt);
    }

private:
    // Copies vertexColors to the mesh and recounts the dirt total from them.
    void AssignColors();
    // World positions of the vertices and a uniform grid over them, rebuilt when the transform
    // or the mesh geometry changed since the last build.
    void RefreshWorldCache();
    float MeanDirt() const;

    std::vector<glm::vec3> worldPositions;
    std::vector<std::int32_t> cellStart;     // per cell, its first entry in cellVertices; one extra at the end
    std::vector<std::int32_t> cellVertices;  // vertex indices sorted by cell
    glm::vec3 gridOrigin{0.0f};
    glm::ivec3 gridDims{0};
    float cellSize = HitRadius;
    std::uint64_t cachedTransformVersion = 0;
    std::uint64_t cachedMeshVersion = 0;
    const engine::Mesh* cachedMesh = nullptr;
    std::int32_t cachedCount = -1;
    // Sum over vertices of (1 - red) in units of 2^-24: every such float term is a whole number
    // of these units, so the total stays exact however many hits change it.
    std::int64_t dirtUnits = 0;
    bool refusalLogged = false;  // a count refused for want of a task system has been logged
};

}  // namespace game
