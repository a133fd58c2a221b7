/*
 * Decides whether the put-back task is complete by comparing two counts, changing neither.
 */
#include "game/PickableTaskHandler.h"

#include <string>

#include "engine/core/Log.h"

namespace game {

bool PickableTaskHandler::CheckForPickableObjects() {
    engine::Log::Info("Done Count = " + std::to_string(doneCount));
    engine::Log::Info("simpleObjectsPicker Count = " + std::to_string(simpleObjectsPicker.size()));
    // A negative count is refused before the cast could make it a huge unsigned number; 0 with an
    // empty list is complete.
    return doneCount >= 0 && static_cast<std::size_t>(doneCount) == simpleObjectsPicker.size();
}

}  // namespace game
