/*
 * Describes the collider's shape from its own mesh or else the object's MeshFilter mesh, looked up
 * on each call.
 */
#include "engine/world/MeshCollider.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"

namespace engine {

std::shared_ptr<Mesh> MeshCollider::CurrentMesh() const {
    if (sharedMesh) return sharedMesh;
    if (auto* filter = GetGameObject().GetComponent<MeshFilter>()) return filter->sharedMesh;
    return nullptr;
}

ColliderShape MeshCollider::Shape() const {
    ColliderShape s;
    s.kind = ShapeKind::Mesh;
    s.mesh = CurrentMesh();
    // Lets an edited mesh compare unequal although its pointer is the same.
    s.meshVersion = s.mesh ? s.mesh->Version() : 0;
    s.convex = convex;
    return s;
}

}  // namespace engine
