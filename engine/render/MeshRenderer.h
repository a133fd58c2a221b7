#pragma once
#include "engine/render/Renderer.h"

namespace engine {

// Draws the object's MeshFilter mesh with its materials (one per submesh; the first for all).
class MeshRenderer : public Renderer {
public:
    static void Reflect(TypeBuilder<MeshRenderer>& t) { t.Inherit<Renderer>(); }
};

}  // namespace engine
