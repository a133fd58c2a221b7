/*
 * Registers two enums and the particle system component; each name list follows the declaration
 * order of its enum.
 */
#include "engine/particles/ParticleTypes.h"

#include "engine/core/Reflection.h"
#include "engine/particles/ParticleSystem.h"

namespace engine {

void RegisterParticleTypes() {
    RegisterEnumSequence<ParticleSystemShapeType>({"Cone", "Sphere"});
    RegisterEnumSequence<ParticleSystemStopBehavior>({"StopEmitting", "StopEmittingAndClear"});
    Registry::Register<ParticleSystem>("ParticleSystem");
}

}  // namespace engine
