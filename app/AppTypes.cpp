#include "app/AppTypes.h"

#include "app/DemoNarrator.h"
#include "app/WorldDemoNarrator.h"
#include "engine/core/Log.h"

namespace app {

void RegisterAppTypes() {
    engine::Registry::Register<DemoNarrator>("DemoNarrator");
    engine::Registry::Register<WorldDemoNarrator>("WorldDemoNarrator");
}

std::unique_ptr<Driver> MakeAutoplayDriver(engine::Runtime&) {
    engine::Log::Error("autoplay: the game has no autoplay driver yet");
    return nullptr;
}

}  // namespace app
