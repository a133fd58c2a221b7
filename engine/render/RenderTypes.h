#pragma once

namespace engine {
// Registers the render components (MeshFilter, MeshRenderer, LineRenderer, Animator, Outline) and
// the loaders of meshes ("Primitive/..."), textures (textures/<name>.png or .jpg), sprites (the
// whole texture of that name) and materials (materials/<name>.json).
void RegisterRenderTypes();
}  // namespace engine
