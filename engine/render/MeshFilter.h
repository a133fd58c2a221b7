#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/Mesh.h"

namespace engine {

// Holds the mesh an object is drawn and collided with.
class MeshFilter : public Component {
public:
    // The mesh as given (possibly shared with other objects); after GetMesh() it is this object's copy.
    std::shared_ptr<Mesh> sharedMesh;

    // This object's own mesh: on first request a copy of sharedMesh (an empty mesh when there is
    // none) replaces it, so edits never reach the shared one. Later requests return the same copy
    // until sharedMesh is set to another mesh.
    std::shared_ptr<Mesh> GetMesh();
    void SetMesh(std::shared_ptr<Mesh> mesh);
    // Whether sharedMesh is this object's own copy.
    bool HasOwnMesh() const { return ownMesh && ownMesh == sharedMesh; }

    static void Reflect(TypeBuilder<MeshFilter>& t) { t.Field("sharedMesh", &MeshFilter::sharedMesh); }

private:
    std::shared_ptr<Mesh> ownMesh;
};

}  // namespace engine
