#pragma once

namespace engine {
// Registers the interface's component types and enums with the registry.
void RegisterUiTypes();
}
