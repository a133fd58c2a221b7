#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/core/Reflection.h"

namespace engine {

// One state of an animator: a named clip of `length` seconds. Its motion is a swing of the
// object's local placement around the pose it had when the animator woke:
// offset = amplitude * sin(2 pi * normalized time).
struct AnimatorState {
    std::string name;
    float length = 1;             // seconds at speed 1
    bool loop = true;             // otherwise it holds its last pose
    glm::vec3 moveAmplitude{0};   // local position offset, units
    glm::vec3 turnAmplitude{0};   // local Euler offset, degrees

    static void Reflect(TypeBuilder<AnimatorState>& t) {
        t.Field("name", &AnimatorState::name)
            .Field("length", &AnimatorState::length)
            .Field("loop", &AnimatorState::loop)
            .Field("moveAmplitude", &AnimatorState::moveAmplitude)
            .Field("turnAmplitude", &AnimatorState::turnAmplitude);
    }
};

}  // namespace engine
