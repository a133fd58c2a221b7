#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"
#include "game/TaskDetails.h"

namespace game {

class TaskSystemHandler;

// The HUD's task rows, and the hints that highlight the unfinished task objects for a while.
class TaskSystemUIHandler : public engine::Component {
public:
    engine::Ref<TaskSystemHandler> taskSystemHandler;  // set by every refresh
    std::vector<engine::Ref<engine::Text>> descriptionTxts;  // one per row slot
    std::vector<engine::Ref<engine::Text>> amountTxts;       // one per row slot
    std::vector<engine::Ref<engine::GameObject>> taskParents;  // the row slots

    // Shows the rows in the slots, in order; rows beyond the last slot are not shown.
    void SetUI(const std::vector<TaskDetails>& rows);
    // Highlights every unfinished task object and schedules HideHints 5 game seconds later.
    void ShowHints();
    // Switches every task object's highlight off, finished or not.
    void HideHints();

    static void Reflect(engine::TypeBuilder<TaskSystemUIHandler>& t);
};

}  // namespace game
