#pragma once
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/world/Collider.h"

namespace engine {

// The triangles of a mesh: `sharedMesh`, or the object's MeshFilter mesh when that is empty. Ray
// hits report the triangle and the texture coordinate interpolated from the mesh's UVs. A
// concave mesh stands still or moves kinematically; on a dynamic body set `convex`, which
// collides with the mesh's convex hull instead (and then reports no texture coordinate).
class MeshCollider : public Collider {
public:
    std::shared_ptr<Mesh> sharedMesh;
    bool convex = false;

    // The mesh the collider uses now.
    std::shared_ptr<Mesh> CurrentMesh() const;
    ColliderShape Shape() const override;

    static void Reflect(TypeBuilder<MeshCollider>& t) {
        t.Inherit<Collider>().Field("sharedMesh", &MeshCollider::sharedMesh).Field("convex", &MeshCollider::convex);
    }
};

}  // namespace engine
