#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

// A strip through a list of points, drawn with the renderer's first material. Width and colour
// run linearly from the first point to the last.
class LineRenderer : public Renderer {
public:
    std::vector<glm::vec3> positions;
    bool useWorldSpace = true;  // false: positions are in the object's own space
    bool loop = false;          // joins the last point back to the first
    float startWidth = 0.1f;    // world units
    float endWidth = 0.1f;
    float widthMultiplier = 1;
    glm::vec4 startColor{1, 1, 1, 1};
    glm::vec4 endColor{1, 1, 1, 1};

    int PositionCount() const { return static_cast<int>(positions.size()); }
    // New points start at the origin.
    void SetPositionCount(int count);
    // An index outside 0..PositionCount()-1 changes nothing (GetPosition gives the origin) and is logged.
    void SetPosition(int index, const glm::vec3& position);
    glm::vec3 GetPosition(int index) const;
    void SetPositions(std::vector<glm::vec3> points) { positions = std::move(points); }
    // Width and colour at t in 0..1 along the line.
    float WidthAt(float t) const;
    glm::vec4 ColorAt(float t) const;

    static void Reflect(TypeBuilder<LineRenderer>& t) {
        t.Inherit<Renderer>()
            .Field("positions", &LineRenderer::positions)
            .Field("useWorldSpace", &LineRenderer::useWorldSpace)
            .Field("loop", &LineRenderer::loop)
            .Field("startWidth", &LineRenderer::startWidth)
            .Field("endWidth", &LineRenderer::endWidth)
            .Field("widthMultiplier", &LineRenderer::widthMultiplier)
            .Field("startColor", &LineRenderer::startColor)
            .Field("endColor", &LineRenderer::endColor);
    }

private:
    bool CheckIndex(int index, const char* op) const;
};

}  // namespace engine
