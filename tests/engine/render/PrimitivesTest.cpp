/*
 * Checks the built-in shapes made from names such as "Primitive/Box:3": vertex and triangle
 * counts, texture coordinates, size and winding, then the refusal of malformed names. Shapes come
 * either straight from the factory, which reports errors through a string, or by way of Resources,
 * which logs them and shares the mesh.
 */
#include <gtest/gtest.h>

#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Primitives.h"

using namespace engine;

namespace {

struct Shape {
    const char* name;
    int vertices;
    int triangles;
    bool closed;  // surrounds the origin, so every face points away from it
};

class PrimitiveShapes : public testing::TestWithParam<Shape> {};

TEST_P(PrimitiveShapes, CountsUVsAndOutwardWinding) {
    std::string error;
    auto mesh = Primitives::FromName(GetParam().name, error);
    ASSERT_NE(mesh, nullptr) << error;
    EXPECT_EQ(mesh->name, GetParam().name);
    EXPECT_EQ(mesh->VertexCount(), GetParam().vertices);
    ASSERT_EQ(mesh->Triangles().size(), static_cast<size_t>(GetParam().triangles) * 3);
    ASSERT_EQ(mesh->UV().size(), mesh->Vertices().size());
    ASSERT_EQ(mesh->Normals().size(), mesh->Vertices().size());
    EXPECT_EQ(mesh->Colors(), std::vector<glm::vec4>(mesh->Vertices().size(), glm::vec4(1)));
    for (auto& uv : mesh->UV()) {
        EXPECT_GE(uv.x, 0.0f);
        EXPECT_LE(uv.x, 1.0f);
        EXPECT_GE(uv.y, 0.0f);
        EXPECT_LE(uv.y, 1.0f);
    }
    // Half the diagonal of a unit cube is about 0.8660, the distance of a box corner from the
    // centre; the limit leaves a little room for rounding.
    for (auto& v : mesh->Vertices()) EXPECT_LE(glm::length(v), 0.8661f) << "outside the unit cube";
    auto& t = mesh->Triangles();
    auto& v = mesh->Vertices();
    for (size_t i = 0; i < t.size(); i += 3) {
        ASSERT_TRUE(t[i] >= 0 && t[i + 2] < mesh->VertexCount() && t[i + 1] < mesh->VertexCount());
        glm::vec3 a = v[size_t(t[i])], b = v[size_t(t[i + 1])], c = v[size_t(t[i + 2])];
        // The cross product points to the side from which the corners run anticlockwise, and its
        // length is zero for a triangle without area.
        glm::vec3 face = glm::cross(b - a, c - a);
        ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << i / 3;
        // For a shape around the origin, the triangle's centre serves as the outward direction; a
        // flat plane has no inside, so it is tested against straight up.
        glm::vec3 out = GetParam().closed ? (a + b + c) / 3.0f : glm::vec3(0, 1, 0);
        EXPECT_GT(glm::dot(face, out), 0.0f) << "triangle " << i / 3 << " faces inwards";
    }
}

// A box has its own corners on each face: 6 * 4 = 24, and with 3 divisions 6 * 16 = 96 vertices
// and 6 * 9 * 2 = 108 triangles. The sphere has 13 * 7 grid points but only 2 * 12 * 5 triangles,
// 24 fewer than a full 12 by 6 grid.
INSTANTIATE_TEST_SUITE_P(Names, PrimitiveShapes,
                         testing::Values(Shape{"Primitive/Box", 24, 12, true}, Shape{"Primitive/Box:3", 96, 108, true},
                                         Shape{"Primitive/Plane", 121, 200, false},
                                         Shape{"Primitive/Plane:40x20", 41 * 21, 1600, false},
                                         Shape{"Primitive/Cylinder:8", 38, 32, true},
                                         Shape{"Primitive/Sphere:12x6", 13 * 7, 2 * 12 * 5, true}));

TEST(Primitives, PlaneUVsFollowXAndZ) {
    auto plane = Primitives::Plane(4, 2);
    auto& v = plane->Vertices();
    auto& uv = plane->UV();
    for (size_t i = 0; i < v.size(); ++i) {
        // The plane is one unit wide around the origin whatever its divisions, so x from -0.5 to
        // 0.5 becomes 0 to 1, and z likewise.
        EXPECT_FLOAT_EQ(uv[i].x, v[i].x + 0.5f);
        EXPECT_FLOAT_EQ(uv[i].y, v[i].z + 0.5f);
        EXPECT_FLOAT_EQ(v[i].y, 0.0f);
    }
}

TEST(Primitives, BadNamesAreRefusedWithTheReason) {
    // Sizes of zero, oversized grids and trailing characters are refused, not clamped or cut
    // short.
    const std::pair<const char*, const char*> cases[] = {
        {"Primitive/Cone", "unknown shape 'Cone'"},
        {"Primitive/Plane:40", "'40' is not AxB"},
        {"Primitive/Plane:0x4", "'0x4' is not AxB"},
        {"Primitive/Plane:9999x9999", "is not AxB"},
        {"Primitive/Box:x", "'x' is not a whole number"},
        {"Primitive/Sphere:12x6x", "is not AxB"},
        {"Models/Chair", "not a primitive name"},
    };
    for (auto& [name, reason] : cases) {
        std::string error;
        EXPECT_EQ(Primitives::FromName(name, error), nullptr) << name;
        EXPECT_NE(error.find(reason), std::string::npos) << name << ": " << error;
    }
}

TEST(Primitives, LoadedByNameAsResources) {
    RegisterTypes();
    LogCapture log;
    auto a = Resources::Load<Mesh>("Primitive/Plane:40x40");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->VertexCount(), 41 * 41);
    // Since both loads return one object, a change made directly to it would show on every user of
    // that name.
    EXPECT_EQ(Resources::Load<Mesh>("Primitive/Plane:40x40"), a) << "cached: objects share one mesh";
    EXPECT_EQ(Resources::Load<Mesh>("Primitive/Cone"), nullptr);
    EXPECT_TRUE(log.Contains("Mesh 'Primitive/Cone': unknown shape 'Cone' (Box, Plane, Cylinder, Sphere)"));
}

}  // namespace
