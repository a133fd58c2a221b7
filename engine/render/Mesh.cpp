/*
 * Derives a mesh's bounding box and per-vertex normals from its geometry; the geometry setters
 * rerun the bounds, but not the normals.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

namespace engine {

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = glm::vec3(0);
        return;
    }
    boundsMin = boundsMax = vertices.front();
    for (auto& v : vertices) {
        boundsMin = glm::min(boundsMin, v);
        boundsMax = glm::max(boundsMax, v);
    }
}

void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> n(vertices.size(), glm::vec3(0));
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        auto a = static_cast<size_t>(triangles[i]), b = static_cast<size_t>(triangles[i + 1]),
             c = static_cast<size_t>(triangles[i + 2]);
        // A negative index became a huge size_t in the cast, so this test drops it too.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Left unnormalised: its length is twice the triangle's area, so larger faces weigh more.
        glm::vec3 f = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        n[a] += f;
        n[b] += f;
        n[c] += f;
    }
    for (auto& v : n) {
        float l = glm::length(v);
        v = l > 0 ? v / l : glm::vec3(0, 1, 0);
    }
    normals = std::move(n);
    ++version;
}

}  // namespace engine
