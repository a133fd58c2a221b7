#include "engine/EngineTypes.h"

#include "engine/audio/AudioTypes.h"
#include "engine/core/CoreTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"

namespace engine {

void RegisterTypes() {
    RegisterCoreTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterUiTypes();
}

}  // namespace engine
