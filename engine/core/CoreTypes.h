#pragma once

namespace engine {
// Registers the core's component types with the registry.
void RegisterCoreTypes();
}
