#pragma once
#include <algorithm>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"

namespace cleaningtest {

// The plain form of one water hit: every vertex is read afresh, moved to world space and
// measured, all colours are handed to the mesh, and the dirt is summed over every vertex in
// float. Returns the mean dirt. The fast form in CleanableObject must agree with it.
inline float StraightUpdateVertexColors(std::vector<glm::vec4>& colors, engine::Mesh& mesh,
                                        const engine::Transform& transform, const glm::vec3& p) {
    std::vector<glm::vec3> vertices = mesh.Vertices();  // a copy, as a mesh read hands them out
    const int n = static_cast<int>(colors.size());
    for (int i = 0; i < n; ++i) {
        glm::vec3 w = transform.TransformPoint(vertices[static_cast<size_t>(i)]);
        float d = glm::distance(w, p);
        if (d < 0.5f) {
            float c = 0.2f / d;
            glm::vec4& color = colors[static_cast<size_t>(i)];
            if (color.r < c) {
                float v = std::min(c, 1.0f);
                color = {v, v, v, 1.0f};
            }
        }
    }
    mesh.SetColors(colors);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += 1.0f - colors[static_cast<size_t>(i)].r;
    return sum / static_cast<float>(n);
}

}  // namespace cleaningtest
