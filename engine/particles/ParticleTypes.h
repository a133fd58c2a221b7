#pragma once

namespace engine {
// Registers the particle layer's component types and enums with the registry.
void RegisterParticleTypes();
}
