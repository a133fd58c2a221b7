#pragma once
#include <memory>
#include <string>

#include "engine/render/Mesh.h"

namespace engine {

// Generated meshes, so that levels need no model files. Each fits the unit cube centred on the
// origin (size comes from the object's scale); UVs run 0..1; vertex colours start white;
// triangles wind so that cross(b - a, c - a) points outwards.
//
// By name, as resources (a mesh filter's "sharedMesh" in a scene file):
//   "Primitive/Box"          a cube, one quad per face (24 vertices)
//   "Primitive/Box:N"        each face an N x N grid (6 (N+1)^2 vertices), N in 1..64
//   "Primitive/Plane"        a 10 x 10 grid in the XZ plane facing +Y (121 vertices)
//   "Primitive/Plane:NxM"    N cells along X and M along Z ((N+1)(M+1) vertices), each 1..512;
//                            u follows +X and v follows +Z
//   "Primitive/Cylinder"     24 sides, axis Y, with caps
//   "Primitive/Cylinder:S"   S sides in 3..256 (4S + 6 vertices)
//   "Primitive/Sphere"       24 x 16
//   "Primitive/Sphere:LxR"   L segments around (3..256) and R rings (2..256) ((L+1)(R+1) vertices)
class Primitives {
public:
    static std::shared_ptr<Mesh> Box(int subdivisions = 1);
    static std::shared_ptr<Mesh> Plane(int cellsX = 10, int cellsZ = 10);
    static std::shared_ptr<Mesh> Cylinder(int sides = 24);
    static std::shared_ptr<Mesh> Sphere(int segments = 24, int rings = 16);

    static constexpr const char* Prefix = "Primitive/";
    // The mesh a name describes; null with the reason in `error` when the name is not one above.
    static std::shared_ptr<Mesh> FromName(const std::string& name, std::string& error);
};

}  // namespace engine
