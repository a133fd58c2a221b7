/*
 * Registers the game's component types and the application's two narrators with the engine by
 * name, and creates the autoplay driver behind the Driver interface.
 */
#include "app/AppTypes.h"

#include "app/autoplay/AutoplayDriver.h"
#include "app/DemoNarrator.h"
#include "app/WorldDemoNarrator.h"
#include "engine/core/Log.h"
#include "game/GameTypes.h"

namespace app {

void RegisterAppTypes() {
    game::RegisterTypes();
    engine::Registry::Register<DemoNarrator>("DemoNarrator");
    engine::Registry::Register<WorldDemoNarrator>("WorldDemoNarrator");
}

std::unique_ptr<Driver> MakeAutoplayDriver(engine::Runtime& runtime) { return std::make_unique<AutoplayDriver>(runtime); }

}  // namespace app
