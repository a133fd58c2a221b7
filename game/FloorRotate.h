#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace game {

// A keyboard turntable: A turns the object one way about the vertical axis, D the other.
class FloorRotate : public engine::Component {
public:
    float rotateSpeed = 0;  // degrees per game second

    // A held lowers the Euler angle y, else D held raises it; with both held only A counts.
    void Update() override;

    static void Reflect(engine::TypeBuilder<FloorRotate>& t) { t.Field("rotateSpeed", &FloorRotate::rotateSpeed); }
};

}  // namespace game
