#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "game/DeadBody.h"

namespace game {

// The level's task of disposing of the bodies: its objects and how many of them are finished.
class DeadbodyTaskHandler : public engine::Component {
public:
    std::vector<engine::Ref<DeadBody>> deadBodies;
    std::int32_t doneCount = 0;  // raised by the objects themselves

    // Logs the two counts; complete when doneCount equals the list's size exactly.
    bool CheckForDeadbodies();
    bool AreAllBodiesDisposed() { return CheckForDeadbodies(); }

    static void Reflect(engine::TypeBuilder<DeadbodyTaskHandler>& t) {
        t.Field("deadBodies", &DeadbodyTaskHandler::deadBodies).Field("doneCount", &DeadbodyTaskHandler::doneCount);
    }
};

}  // namespace game
