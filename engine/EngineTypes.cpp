#include "engine/EngineTypes.h"

#include "engine/core/CoreTypes.h"

namespace engine {

void RegisterTypes() { RegisterCoreTypes(); }

}  // namespace engine
