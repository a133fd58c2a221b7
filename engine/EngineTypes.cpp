#include "engine/EngineTypes.h"

#include "engine/audio/AudioTypes.h"
#include "engine/core/CoreTypes.h"
#include "engine/particles/ParticleTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/services/Services.h"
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
    Services::RegisterDefault();
}

}  // namespace engine
