#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/CleaningTaskHandler.h"
#include "game/ClientMessagesHandler.h"
#include "game/DeadbodyTaskHandler.h"
#include "game/PickableTaskHandler.h"
#include "game/TaskDetails.h"
#include "game/TaskSystemUIHandler.h"
#include "game/TaskType.h"
#include "game/TrashTaskHandler.h"

namespace game {

// The level's task system: rebuilds the HUD rows and the hints after every count, and finishes
// the level once every task is complete. The counting objects reach it through Instance and
// call SetUIShit(), then CheckIfAllTasksAreDone(), after each count.
class TaskSystemHandler : public engine::Component {
public:
    std::int32_t mLevel = 0;  // index of this level's message in the client-message list
    // The live task system, or empty. Set at creation; emptied when disabled or destroyed.
    static inline engine::Ref<TaskSystemHandler> Instance;
    engine::Ref<engine::GameObject> carEnter;  // switched on when every task is done
    engine::Ref<TaskSystemUIHandler> taskSystemUIHandler;
    engine::Ref<ClientMessagesHandler> clientMessagesHandler;
    std::vector<TaskDetails> taskDetails;  // the rows of the latest refresh
    engine::Ref<CleaningTaskHandler> cleaningTaskHandler;
    engine::Ref<PickableTaskHandler> pickableTaskHandler;
    engine::Ref<DeadbodyTaskHandler> deadbodyTaskHandler;
    engine::Ref<TrashTaskHandler> trashTaskHandler;
    bool areAllTasksDone = false;  // result of the latest completion test

    // Rebuilds the rows (bodies, misplaced objects, cleaning, trash) and shows the hints.
    void SetUIShit();
    // The level-completion test; when every task is complete it shows the way back to the car,
    // marks and stores this level's client message and switches the car-enter trigger on.
    bool CheckIfAllTasksAreDone();

    // The live task system when it can count a finished object of this kind, else nothing; the
    // reason is logged under `who`, and the caller leaves its object unfinished so that it can
    // be counted later. `what` names what is held back ("placed", "collected").
    static TaskSystemHandler* ReadyToCount(TaskType type, const std::string& who, const char* what);
    // The same without a word.
    static TaskSystemHandler* CountingSystem(TaskType type);

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<TaskSystemHandler>& t) {
        t.Field("mLevel", &TaskSystemHandler::mLevel)
            .Field("carEnter", &TaskSystemHandler::carEnter)
            .Field("taskSystemUIHandler", &TaskSystemHandler::taskSystemUIHandler)
            .Field("clientMessagesHandler", &TaskSystemHandler::clientMessagesHandler)
            .Field("taskDetails", &TaskSystemHandler::taskDetails)
            .Field("cleaningTaskHandler", &TaskSystemHandler::cleaningTaskHandler)
            .Field("pickableTaskHandler", &TaskSystemHandler::pickableTaskHandler)
            .Field("deadbodyTaskHandler", &TaskSystemHandler::deadbodyTaskHandler)
            .Field("trashTaskHandler", &TaskSystemHandler::trashTaskHandler)
            .Field("areAllTasksDone", &TaskSystemHandler::areAllTasksDone)
            .Op("SetUIShit", &TaskSystemHandler::SetUIShit)
            .Op("CheckIfAllTasksAreDone", &TaskSystemHandler::CheckIfAllTasksAreDone);
    }

private:
    bool HasHandler(TaskType type) const;
    void MarkLevelMessageCompleted();
};

}  // namespace game
