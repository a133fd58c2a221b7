/*
 * Generates box, plane, cylinder and sphere meshes, and parses the resource names that select
 * them. Each shape appends vertices and triangles to a local Builder, which turns the triangles to
 * face a given outward direction and finally moves its arrays into a Mesh. FromName checks counts
 * against each shape's range before calling its function. The shape functions divide by their
 * counts without checking them, so direct callers must pass values in those ranges.
 */
#include "engine/render/Primitives.h"

#include <charconv>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <optional>
#include <vector>

namespace engine {

namespace {

// The arrays v, n and uv grow together, one entry per vertex, while t holds indices into them,
// three per triangle. Finish moves the arrays out, so one Builder makes one mesh.
struct Builder {
    std::vector<glm::vec3> v, n;
    std::vector<glm::vec2> uv;
    std::vector<int> t;

    int Add(glm::vec3 p, glm::vec3 normal, glm::vec2 texcoord) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(texcoord);
        return static_cast<int>(v.size()) - 1;
    }
    // A triangle facing `outward`, whichever order the corners come in.
    void Tri(int a, int b, int c, glm::vec3 outward) {
        glm::vec3 f = glm::cross(v[static_cast<size_t>(b)] - v[static_cast<size_t>(a)],
                                 v[static_cast<size_t>(c)] - v[static_cast<size_t>(a)]);
        // A negative dot product means the corners wind inwards, and swapping two of them reverses
        // that.
        if (glm::dot(f, outward) < 0) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
    // A grid of (cu+1) x (cv+1) vertices at origin + s*du + r*dv, s and r in 0..1.
    void Grid(glm::vec3 origin, glm::vec3 du, glm::vec3 dv, int cu, int cv, glm::vec3 normal) {
        // Indices start after the vertices already present, so several grids can share one
        // builder, as the faces of Box do.
        int base = static_cast<int>(v.size());
        for (int j = 0; j <= cv; ++j)
            for (int i = 0; i <= cu; ++i) {
                float s = static_cast<float>(i) / static_cast<float>(cu), r = static_cast<float>(j) / static_cast<float>(cv);
                Add(origin + s * du + r * dv, normal, {s, r});
            }
        for (int j = 0; j < cv; ++j)
            for (int i = 0; i < cu; ++i) {
                // Here a and b are neighbours in one row, c and d those above them in the next.
                // With base 0 and cu = 2, cell i = 1, j = 1 has a = 4, b = 5, c = 7 and d = 8,
                // split along the diagonal a-d.
                int a = base + j * (cu + 1) + i, b = a + 1, c = a + cu + 1, d = c + 1;
                Tri(a, b, d, normal);
                Tri(a, d, c, normal);
            }
    }
    std::shared_ptr<Mesh> Finish(std::string name) {
        auto m = std::make_shared<Mesh>();
        m->name = std::move(name);
        // Must come before SetVertices, because v.size() can't be relied on once v has been moved.
        m->SetColors(std::vector<glm::vec4>(v.size(), glm::vec4(1)));
        m->SetVertices(std::move(v));
        m->SetNormals(std::move(n));
        m->SetUV(std::move(uv));
        m->SetTriangles(std::move(t));
        return m;
    }
};

// Takes the whole text or nothing: "12a", "+5", an empty string and numbers too large for int all
// give nullopt. "-3" does parse, and is left to the caller's range check.
std::optional<int> ParseInt(std::string_view s) {
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace

std::shared_ptr<Mesh> Primitives::Box(int subdivisions) {
    Builder b;
    int n = subdivisions;
    // Each face: origin corner and two edges, seen from outside so u runs left to right.
    struct Face {
        glm::vec3 normal, origin, du, dv;
    };
    // In each face du x dv points against the normal, as (-1,0,0) x (0,1,0) = (0,0,-1) does for
    // +Z, so Tri is what gives these triangles their outward winding.
    const Face faces[] = {
        {{0, 0, 1}, {0.5f, -0.5f, 0.5f}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 0, -1}, {-0.5f, -0.5f, -0.5f}, {1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0.5f, -0.5f, -0.5f}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {-0.5f, -0.5f, 0.5f}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {-0.5f, 0.5f, -0.5f}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {-0.5f, -0.5f, 0.5f}, {1, 0, 0}, {0, 0, -1}},
    };
    // Faces share no vertices, since a cube corner needs a different normal on each of its three
    // faces.
    for (auto& f : faces) b.Grid(f.origin, f.du, f.dv, n, n, f.normal);
    return b.Finish(n == 1 ? "Box" : "Box:" + std::to_string(n));
}

std::shared_ptr<Mesh> Primitives::Plane(int cellsX, int cellsZ) {
    Builder b;
    b.Grid({-0.5f, 0, -0.5f}, {1, 0, 0}, {0, 0, 1}, cellsX, cellsZ, {0, 1, 0});
    return b.Finish("Plane:" + std::to_string(cellsX) + "x" + std::to_string(cellsZ));
}

std::shared_ptr<Mesh> Primitives::Cylinder(int sides) {
    Builder b;
    const float r = 0.5f, tau = glm::two_pi<float>();
    // Side: a seam column is repeated so that u reaches 1.
    for (int i = 0; i <= sides; ++i) {
        float s = static_cast<float>(i) / static_cast<float>(sides), a = s * tau;
        glm::vec3 dir(std::sin(a), 0, std::cos(a));
        b.Add(dir * r + glm::vec3(0, -0.5f, 0), dir, {s, 0});
        b.Add(dir * r + glm::vec3(0, 0.5f, 0), dir, {s, 1});
    }
    for (int i = 0; i < sides; ++i) {
        // The loop above adds vertices in pairs, so column i has its bottom at 2i and its top at
        // 2i + 1, and c is the bottom of the next column.
        int a = 2 * i, c = a + 2;
        // The angle halfway along the side gives the direction its flat quad faces: with 4 sides,
        // side 0 faces 45 degrees.
        float mid = (static_cast<float>(i) + 0.5f) / static_cast<float>(sides) * tau;
        glm::vec3 out(std::sin(mid), 0, std::cos(mid));
        b.Tri(a, c, a + 1, out);
        b.Tri(c, c + 1, a + 1, out);
    }
    // Caps need vertices of their own because their normals point along Y. With 24 sides that
    // makes 50 side vertices plus 26 per cap, 102 in all.
    for (float y : {-0.5f, 0.5f}) {
        glm::vec3 normal(0, y > 0 ? 1.0f : -1.0f, 0);
        int centre = b.Add({0, y, 0}, normal, {0.5f, 0.5f});
        for (int i = 0; i <= sides; ++i) {
            float a = static_cast<float>(i) / static_cast<float>(sides) * tau;
            b.Add({std::sin(a) * r, y, std::cos(a) * r}, normal, {0.5f + std::sin(a) * 0.5f, 0.5f + std::cos(a) * 0.5f});
        }
        // A fan around the centre. The ring repeats its first point at the end, so the last
        // triangle needs no wrap-around.
        for (int i = 0; i < sides; ++i) b.Tri(centre, centre + 1 + i, centre + 2 + i, normal);
    }
    return b.Finish("Cylinder:" + std::to_string(sides));
}

std::shared_ptr<Mesh> Primitives::Sphere(int segments, int rings) {
    Builder b;
    const float r = 0.5f;
    for (int j = 0; j <= rings; ++j) {
        float v = static_cast<float>(j) / static_cast<float>(rings);
        float polar = glm::pi<float>() * (1.0f - v);  // v 0 at the bottom pole
        for (int i = 0; i <= segments; ++i) {
            float u = static_cast<float>(i) / static_cast<float>(segments), a = u * glm::two_pi<float>();
            glm::vec3 dir(std::sin(polar) * std::sin(a), std::cos(polar), std::sin(polar) * std::cos(a));
            // Each pole is a full row of vertices at practically one point, so that every segment
            // keeps its own u there.
            b.Add(dir * r, dir, {u, v});
        }
    }
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            int a = j * (segments + 1) + i, c = a + segments + 1;
            // The normals of two opposite corners add up to a direction out through the cell. With
            // at least 2 rings and 3 segments they never cancel out.
            glm::vec3 out = glm::normalize(b.n[static_cast<size_t>(a)] + b.n[static_cast<size_t>(c + 1)]);
            // Cells touching a pole thus yield one triangle and the others two: 24x16 gives 2 * 24
            // * 15 = 720.
            if (j > 0) b.Tri(a, a + 1, c + 1, out);              // nothing to draw at the bottom pole
            if (j < rings - 1) b.Tri(a, c + 1, c, out);          // nor at the top one
        }
    return b.Finish("Sphere:" + std::to_string(segments) + "x" + std::to_string(rings));
}

// Splits what follows the prefix at the first colon, then lets the shape pick the parser, ranges
// and defaults for its counts. The error text is written only on failure.
std::shared_ptr<Mesh> Primitives::FromName(const std::string& name, std::string& error) {
    std::string_view rest(name);
    if (!rest.starts_with(Prefix)) {
        error = "not a primitive name (expected \"" + std::string(Prefix) + "<Shape>[:params]\")";
        return nullptr;
    }
    rest.remove_prefix(std::string_view(Prefix).size());
    auto colon = rest.find(':');
    std::string_view shape = rest.substr(0, colon);
    std::string_view params = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // Kept apart from empty params, so that "Box" takes the default while "Box:" is refused.
    bool hasParams = colon != std::string_view::npos;

    auto one = [&](int lo, int hi, int fallback) -> std::optional<int> {
        if (!hasParams) return fallback;
        auto v = ParseInt(params);
        if (!v || *v < lo || *v > hi) {
            error = "'" + std::string(params) + "' is not a whole number in " + std::to_string(lo) + ".." +
                    std::to_string(hi);
            return std::nullopt;
        }
        return v;
    };
    // Splits at the first 'x': "24x16" gives 24 and 16, while "4x4x4" fails because ParseInt
    // refuses the remaining "4x4".
    auto two = [&](int lo1, int hi1, int lo2, int hi2, int f1, int f2) -> std::optional<std::pair<int, int>> {
        if (!hasParams) return std::make_pair(f1, f2);
        auto x = params.find('x');
        auto a = x == std::string_view::npos ? std::nullopt : ParseInt(params.substr(0, x));
        auto c = x == std::string_view::npos ? std::nullopt : ParseInt(params.substr(x + 1));
        if (!a || !c || *a < lo1 || *a > hi1 || *c < lo2 || *c > hi2) {
            error = "'" + std::string(params) + "' is not AxB with A in " + std::to_string(lo1) + ".." +
                    std::to_string(hi1) + " and B in " + std::to_string(lo2) + ".." + std::to_string(hi2);
            return std::nullopt;
        }
        return std::make_pair(*a, *c);
    };

    std::shared_ptr<Mesh> mesh;
    if (shape == "Box") {
        if (auto n = one(1, 64, 1)) mesh = Box(*n);
    } else if (shape == "Plane") {
        if (auto p = two(1, 512, 1, 512, 10, 10)) mesh = Plane(p->first, p->second);
    } else if (shape == "Cylinder") {
        if (auto n = one(3, 256, 24)) mesh = Cylinder(*n);
    } else if (shape == "Sphere") {
        if (auto p = two(3, 256, 2, 256, 24, 16)) mesh = Sphere(p->first, p->second);
    } else {
        error = "unknown shape '" + std::string(shape) + "' (Box, Plane, Cylinder, Sphere)";
    }
    // Replaces the name set by Finish with the one asked for, prefix included.
    if (mesh) mesh->name = name;
    return mesh;
}

}  // namespace engine
