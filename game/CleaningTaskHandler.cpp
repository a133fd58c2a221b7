/*
 * Logs and compares two numbers to tell whether the cleaning task is complete.
 */
#include "game/CleaningTaskHandler.h"

#include <string>

#include "engine/core/Log.h"

namespace game {

bool CleaningTaskHandler::CheckForCleaningObjects() {
    engine::Log::Info("Done Count = " + std::to_string(doneCount));
    engine::Log::Info("cleanableObjects Count = " + std::to_string(cleanableObjects.size()));
    // The sign is tested first, since the cast would wrap a negative count.
    return doneCount >= 0 && static_cast<std::size_t>(doneCount) == cleanableObjects.size();
}

}  // namespace game
