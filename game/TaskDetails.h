#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Reflection.h"
#include "game/TaskType.h"

namespace game {

// One task row of the HUD, built afresh on every refresh.
struct TaskDetails {
    TaskType taskType = TaskType::None;
    std::string taskTxt;
    std::int32_t amount = 0;     // size of the task's list
    std::int32_t doneCount = 0;  // the task's count when the row was built

    static void Reflect(engine::TypeBuilder<TaskDetails>& t) {
        t.Field("taskType", &TaskDetails::taskType)
            .Field("taskTxt", &TaskDetails::taskTxt)
            .Field("amount", &TaskDetails::amount)
            .Field("doneCount", &TaskDetails::doneCount);
    }
};

}  // namespace game
