/*
 * Tells whether the body task is complete, logging its counts at each check.
 */
#include "game/DeadbodyTaskHandler.h"

#include <string>

#include "engine/core/Log.h"

namespace game {

bool DeadbodyTaskHandler::CheckForDeadbodies() {
    engine::Log::Info("Done Count = " + std::to_string(doneCount));
    engine::Log::Info("deadBodies Count = " + std::to_string(deadBodies.size()));
    // The sign test comes first, since a negative count would wrap to a huge unsigned value.
    return doneCount >= 0 && static_cast<std::size_t>(doneCount) == deadBodies.size();
}

}  // namespace game
