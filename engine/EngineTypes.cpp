/*
 * Calls the registration function of each engine area in turn, then registers SafeArea itself and
 * finishes with the default services. One call here therefore covers the types of the whole engine
 * layer.
 */
#include "engine/EngineTypes.h"

#include "engine/audio/AudioTypes.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "engine/particles/ParticleTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/services/Services.h"
#include "engine/services/device/SafeArea.h"
#include "engine/ui/UiTypes.h"
#include "engine/world/WorldTypes.h"

namespace engine {

void RegisterTypes() {
    RegisterCoreTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterUiTypes();
    RegisterWorldTypes();
    RegisterParticleTypes();
    Registry::Register<SafeArea>("SafeArea");
    Services::RegisterDefault();
}

}  // namespace engine
