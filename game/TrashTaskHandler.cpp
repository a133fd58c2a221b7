/*
 * Decides whether the trash task is complete from two counts alone, without looking at the
 * objects' isPicked flags.
 */
#include "game/TrashTaskHandler.h"

#include <string>

#include "engine/core/Log.h"

namespace game {

bool TrashTaskHandler::CheckForTrashObjects() {
    engine::Log::Info("Done Count = " + std::to_string(doneCount));
    engine::Log::Info("trashObjects Count = " + std::to_string(trashObjects.size()));
    // The sign is tested before the cast, which would turn -1 into a huge number. An empty list
    // with doneCount 0 is complete.
    return doneCount >= 0 && static_cast<std::size_t>(doneCount) == trashObjects.size();
}

}  // namespace game
