#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "game/CleanableObject.h"

namespace game {

// The level's cleaning task: its objects and how many of them are finished.
class CleaningTaskHandler : public engine::Component {
public:
    std::vector<engine::Ref<CleanableObject>> cleanableObjects;
    std::int32_t doneCount = 0;  // raised by the objects themselves

    // Logs the two counts; complete when doneCount equals the list's size exactly.
    bool CheckForCleaningObjects();
    bool AreAllObjectsCleaned() { return CheckForCleaningObjects(); }

    static void Reflect(engine::TypeBuilder<CleaningTaskHandler>& t) {
        t.Field("cleanableObjects", &CleaningTaskHandler::cleanableObjects).Field("doneCount", &CleaningTaskHandler::doneCount);
    }
};

}  // namespace game
