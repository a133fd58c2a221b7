#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

namespace engine {

class Mesh;

enum class ShapeKind { Box, Sphere, Capsule, Mesh };

// What a collider asks the physics world to build, in the collider's own (unscaled) space. The
// world rebuilds the shape when this or the object's scale changes.
struct ColliderShape {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};  // box
    float radius = 0.5f;   // sphere, capsule
    float height = 2.0f;   // capsule, end to end
    int direction = 1;     // capsule axis: 0 X, 1 Y, 2 Z
    std::shared_ptr<Mesh> mesh;
    std::uint64_t meshVersion = 0;
    bool convex = false;

    bool operator==(const ColliderShape& o) const {
        return kind == o.kind && center == o.center && size == o.size && radius == o.radius && height == o.height &&
               direction == o.direction && mesh == o.mesh && meshVersion == o.meshVersion && convex == o.convex;
    }
};

}  // namespace engine
