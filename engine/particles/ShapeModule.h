#pragma once
#include "engine/core/Reflection.h"

namespace engine {

enum class ParticleSystemShapeType { Cone, Sphere };

// Where particles are born and which way they leave, in the system object's own space (forward +Z).
struct ShapeModule {
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    // Cone: half-angle of the spread in degrees (0..90); 0 fires straight along +Z.
    float angle = 25;
    // Cone: radius of the base disc; sphere: radius of the ball. World units, >= 0.
    float radius = 1;

    static void Reflect(TypeBuilder<ShapeModule>& t) {
        t.Field("shapeType", &ShapeModule::shapeType).Field("angle", &ShapeModule::angle).Field("radius", &ShapeModule::radius);
    }
};

}  // namespace engine
