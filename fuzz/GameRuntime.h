#pragma once
#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/GameTypes.h"
#include "kit/KitTypes.h"

// The one runtime of a fuzz run, with every component type the shipped scenes use registered and
// the log kept off standard error.
inline engine::Runtime& GameRuntime() {
    static engine::Runtime* runtime = [] {
        engine::Log::SetEcho(false);
        engine::RegisterTypes();
        kit::RegisterTypes();
        game::RegisterTypes();
        return new engine::Runtime();
    }();
    return *runtime;
}
