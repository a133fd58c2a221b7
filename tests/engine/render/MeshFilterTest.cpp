/*
 * Checks copy on request for meshes: two objects naming the same primitive share one mesh until
 * GetMesh is called on one of them. That call puts a private copy in the sharedMesh field, so
 * later edits stay with one object.
 */
#include <gtest/gtest.h>

#include "engine/render/MeshFilter.h"
#include "tests/common/SceneFixture.h"

using namespace engine;

namespace {

class MeshFilterScene : public testing_support::SceneFixture {};

TEST_F(MeshFilterScene, GetMeshGivesTheObjectItsOwnCopy) {
    LoadSceneText(R"({"objects":[
      {"name":"Floor","components":[{"type":"MeshFilter","sharedMesh":"Primitive/Plane:4x4"}]},
      {"name":"Wall","components":[{"type":"MeshFilter","sharedMesh":"Primitive/Plane:4x4"}]}]})");
    auto* floor = runtime->Find("Floor")->GetComponent<MeshFilter>();
    auto* wall = runtime->Find("Wall")->GetComponent<MeshFilter>();
    ASSERT_NE(floor->sharedMesh, nullptr);
    std::shared_ptr<Mesh> shared = wall->sharedMesh;
    ASSERT_EQ(floor->sharedMesh, shared);
    EXPECT_FALSE(floor->HasOwnMesh());

    auto own = floor->GetMesh();
    ASSERT_NE(own, shared);
    EXPECT_EQ(own->name, "Primitive/Plane:4x4 Instance");
    EXPECT_EQ(own->Vertices(), shared->Vertices());
    EXPECT_EQ(floor->sharedMesh, own);
    EXPECT_EQ(floor->GetMesh(), own) << "the copy is made once";

    own->SetColors(std::vector<glm::vec4>(size_t(own->VertexCount()), glm::vec4(0, 0, 0, 1)));
    // This is a copy of the vertex list; the change reaches the mesh only through SetVertices.
    auto moved = own->Vertices();
    moved[0].y = 5;
    own->SetVertices(moved);
    EXPECT_EQ(shared->Colors()[0], glm::vec4(1)) << "the shared mesh keeps its colours";
    EXPECT_FLOAT_EQ(shared->Vertices()[0].y, 0.0f);
    EXPECT_EQ(wall->sharedMesh, shared);

    // The field is assigned directly, with no setter to take note of it. GetMesh therefore has to
    // notice that the current mesh is not its own copy, or it would hand out the old one with
    // black vertices.
    floor->sharedMesh = shared;
    auto again = floor->GetMesh();
    EXPECT_NE(again, own) << "a newly set mesh is copied again";
    EXPECT_EQ(again->Colors()[0], glm::vec4(1));
}

TEST_F(MeshFilterScene, WithoutAMeshGetMeshStartsAnEmptyOne) {
    auto* go = GameObject::Create("Empty");
    auto* filter = go->AddComponent<MeshFilter>();
    auto mesh = filter->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->VertexCount(), 0);
    EXPECT_EQ(filter->sharedMesh, mesh);
}

}  // namespace
