/*
 * Replaces a shared mesh with this object's private copy on first request; a mesh passed to
 * SetMesh counts as its own, uncopied.
 */
#include "engine/render/MeshFilter.h"

namespace engine {

std::shared_ptr<Mesh> MeshFilter::GetMesh() {
    if (HasOwnMesh()) return ownMesh;
    ownMesh = sharedMesh ? std::make_shared<Mesh>(*sharedMesh) : std::make_shared<Mesh>();
    ownMesh->name = (sharedMesh ? sharedMesh->name : std::string("Mesh")) + " Instance";
    sharedMesh = ownMesh;
    return ownMesh;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
    sharedMesh = mesh;
    ownMesh = std::move(mesh);
}

}  // namespace engine
