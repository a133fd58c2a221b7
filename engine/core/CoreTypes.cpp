/*
 * Enters MainThreadDispatcher in the registry under the name given as text.
 */
#include "engine/core/CoreTypes.h"

#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Reflection.h"

namespace engine {

void RegisterCoreTypes() { Registry::Register<MainThreadDispatcher>("MainThreadDispatcher"); }

}  // namespace engine
