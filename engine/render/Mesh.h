#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {

// Geometry in the mesh's own space. Colours are per vertex (RGBA, 0..1). Version changes on
// every edit, so users can cache what they derive from it.
class Mesh {
public:
    std::string name;

    const std::vector<glm::vec3>& Vertices() const { return vertices; }
    const std::vector<glm::vec3>& Normals() const { return normals; }
    const std::vector<glm::vec2>& UV() const { return uv; }
    const std::vector<int>& Triangles() const { return triangles; }  // three indices per triangle
    const std::vector<glm::vec4>& Colors() const { return colors; }

    void SetVertices(std::vector<glm::vec3> v) { vertices = std::move(v); Touch(); }
    void SetNormals(std::vector<glm::vec3> n) { normals = std::move(n); Touch(); }
    void SetUV(std::vector<glm::vec2> u) { uv = std::move(u); Touch(); }
    void SetTriangles(std::vector<int> t) { triangles = std::move(t); Touch(); }
    void SetColors(std::vector<glm::vec4> c) { colors = std::move(c); ++colorVersion; }
    // In-place colour edit without copying; call MarkColorsChanged after.
    std::vector<glm::vec4>& MutableColors() { return colors; }
    void MarkColorsChanged() { ++colorVersion; }

    int VertexCount() const { return static_cast<int>(vertices.size()); }
    void RecalculateNormals();
    void RecalculateBounds();
    glm::vec3 BoundsMin() const { return boundsMin; }
    glm::vec3 BoundsMax() const { return boundsMax; }

    std::uint64_t Version() const { return version; }          // geometry
    std::uint64_t ColorVersion() const { return colorVersion; }  // colours only

private:
    void Touch() {
        ++version;
        RecalculateBounds();
    }
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;
    std::vector<int> triangles;
    std::vector<glm::vec4> colors;
    glm::vec3 boundsMin{0}, boundsMax{0};
    std::uint64_t version = 1;
    std::uint64_t colorVersion = 1;
};

}  // namespace engine
