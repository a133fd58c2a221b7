#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "game/Trash.h"

namespace game {

// The level's trash task: its objects and how many of them are finished.
class TrashTaskHandler : public engine::Component {
public:
    std::vector<engine::Ref<Trash>> trashObjects;
    std::int32_t doneCount = 0;  // raised by the objects themselves

    // Logs the two counts; complete when doneCount equals the list's size exactly.
    bool CheckForTrashObjects();
    bool AreAllObjectsTrashed() { return CheckForTrashObjects(); }

    static void Reflect(engine::TypeBuilder<TrashTaskHandler>& t) {
        t.Field("trashObjects", &TrashTaskHandler::trashObjects).Field("doneCount", &TrashTaskHandler::doneCount);
    }
};

}  // namespace game
