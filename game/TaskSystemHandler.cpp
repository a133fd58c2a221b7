/*
 * Turns the four task handlers' lists and counts into HUD rows and decides whether the level is
 * finished. A counting object obtains the live system, raises doneCount on its handler, then asks
 * for a refresh and a completion test. The count has to come first, since rows copy it and the
 * test reads it. Success leads on to the objective text, the stored client message and the car
 * trigger.
 */
#include "game/TaskSystemHandler.h"

#include <string>

#include "engine/core/Log.h"
#include "game/UIHandler.h"

namespace game {

namespace {

// A handler's row, or none when it has no objects (a missing handler has none).
template <class H, class L>
void AddRow(std::vector<TaskDetails>& rows, const engine::Ref<H>& handler, L H::*list, TaskType type,
            const char* text) {
    // A list of 5 objects with doneCount 2 gives a row of amount 5 and doneCount 2. The amount is
    // the list's size, so an entry whose object is gone still counts.
    if (!handler || ((*handler).*list).empty()) return;
    TaskDetails row;
    row.taskType = type;
    row.taskTxt = text;
    row.amount = static_cast<std::int32_t>(((*handler).*list).size());
    row.doneCount = handler->doneCount;
    rows.push_back(std::move(row));
}

const char* HandlerField(TaskType type) {
    switch (type) {
        case TaskType::Cleaning: return "cleaningTaskHandler";
        case TaskType::Pickable: return "pickableTaskHandler";
        case TaskType::Deadbody: return "deadbodyTaskHandler";
        case TaskType::Trash: return "trashTaskHandler";
        case TaskType::None: break;
    }
    // Serves None and values outside the enum, so that a log line still reads as a sentence.
    return "task handler";
}

// A reference the scene forgot leaves that task's objects uncountable, so the task is never
// complete: finishing the level would leave them lying there.
template <class H>
bool Check(const std::string& system, const engine::Ref<H>& handler, TaskType type, bool (H::*check)()) {
    if (!handler) {
        engine::Log::Error(system + ": no " + HandlerField(type) + " set; its task can never be complete");
        return false;
    }
    return ((*handler).*check)();
}

}  // namespace

void TaskSystemHandler::Awake() { Instance = engine::Ref<TaskSystemHandler>(this); }
// Draws the rows and shows the hints once at the start, before anything has been counted.
void TaskSystemHandler::Start() { SetUIShit(); }
void TaskSystemHandler::OnDisable() { Instance.Reset(); }
void TaskSystemHandler::OnDestroy() { Instance.Reset(); }

void TaskSystemHandler::SetUIShit() {
    // Rows are rebuilt from nothing, and a task without objects adds none, so a row's position
    // does not identify its task. With no bodies in the level, the misplaced objects move up to
    // the first row.
    taskDetails.clear();
    AddRow(taskDetails, deadbodyTaskHandler, &DeadbodyTaskHandler::deadBodies, TaskType::Deadbody,
           "Dispose the all of the dead people.");
    AddRow(taskDetails, pickableTaskHandler, &PickableTaskHandler::simpleObjectsPicker, TaskType::Pickable,
           "Place the misplaced objects to their correct positions.");
    AddRow(taskDetails, cleaningTaskHandler, &CleaningTaskHandler::cleanableObjects, TaskType::Cleaning,
           "Clean the items and floor to restore the scene.");
    AddRow(taskDetails, trashTaskHandler, &TrashTaskHandler::trashObjects, TaskType::Trash,
           "Pick up all the trash to clean the scene.");
    TaskSystemUIHandler* ui = taskSystemUIHandler.Get();
    // Without a HUD the rows in taskDetails are still up to date; only the display and the hints
    // are left out.
    if (!ui) return;
    ui->GetGameObject().SetActive(true);
    ui->SetUI(taskDetails);
    // Must be set before ShowHints(), which finds the objects to highlight through this reference.
    ui->taskSystemHandler = engine::Ref<TaskSystemHandler>(this);
    ui->ShowHints();
}

bool TaskSystemHandler::HasHandler(TaskType type) const {
    switch (type) {
        case TaskType::Cleaning: return static_cast<bool>(cleaningTaskHandler);
        case TaskType::Pickable: return static_cast<bool>(pickableTaskHandler);
        case TaskType::Deadbody: return static_cast<bool>(deadbodyTaskHandler);
        case TaskType::Trash: return static_cast<bool>(trashTaskHandler);
        case TaskType::None: break;
    }
    return false;
}

// For callers that only need to know whether counting is possible; ReadyToCount makes the same two
// tests but logs which one failed.
TaskSystemHandler* TaskSystemHandler::CountingSystem(TaskType type) {
    TaskSystemHandler* tasks = Instance.Get();
    return tasks && tasks->HasHandler(type) ? tasks : nullptr;
}

TaskSystemHandler* TaskSystemHandler::ReadyToCount(TaskType type, const std::string& who, const char* what) {
    TaskSystemHandler* tasks = Instance.Get();
    // A missing system is only a warning, since one may still come to life; a live system without
    // the needed handler is logged as an error.
    if (!tasks) {
        engine::Log::Warning(who + ": no task system to count it yet; not " + what);
        return nullptr;
    }
    if (!tasks->HasHandler(type)) {
        engine::Log::Error(who + ": the task system '" + tasks->GetGameObject().Name() + "' has no " +
                           HandlerField(type) + " to count it; not " + what);
        return nullptr;
    }
    return tasks;
}

bool TaskSystemHandler::CheckIfAllTasksAreDone() {
    const std::string self = "TaskSystemHandler '" + GetGameObject().Name() + "'";
    // The chain stops at the first task that is not complete, so the handlers after it neither log
    // their counts nor report a missing reference. All four references must be set, even for a
    // kind of task the level has no objects for: AddRow quietly leaves such a task out, but Check
    // refuses it.
    bool done = Check(self, cleaningTaskHandler, TaskType::Cleaning, &CleaningTaskHandler::CheckForCleaningObjects) &&
                Check(self, pickableTaskHandler, TaskType::Pickable, &PickableTaskHandler::CheckForPickableObjects) &&
                Check(self, deadbodyTaskHandler, TaskType::Deadbody, &DeadbodyTaskHandler::CheckForDeadbodies) &&
                Check(self, trashTaskHandler, TaskType::Trash, &TrashTaskHandler::CheckForTrashObjects);
    if (!done) {
        areAllTasksDone = false;
        return false;
    }
    // No earlier success is remembered, so each further call that passes shows the objective and
    // stores the message again.
    if (UIHandler::Instance) UIHandler::Instance->ShowObjective("Go Back to your car.");
    // Failing to mark the message is logged but does not stop the steps below, so the car trigger
    // is still switched on.
    MarkLevelMessageCompleted();
    if (carEnter) carEnter->SetActive(true);
    areAllTasksDone = true;
    return true;
}

void TaskSystemHandler::MarkLevelMessageCompleted() {
    ClientMessagesHandler* messages = clientMessagesHandler.Get();
    if (!messages) {
        engine::Log::Warning("TaskSystemHandler '" + GetGameObject().Name() +
                             "': no clientMessagesHandler; the level's message is not marked completed");
        return;
    }
    auto count = messages->clientMessages.size();
    // Valid indices run from 0 to count - 1: with 5 messages, 4 is accepted and 5 refused. The
    // sign is tested before the cast to an unsigned type.
    if (mLevel < 0 || static_cast<std::size_t>(mLevel) >= count) {
        // Storing the list unchanged would only write a list without this level's completion.
        engine::Log::Error("TaskSystemHandler '" + GetGameObject().Name() + "': mLevel " + std::to_string(mLevel) +
                           " is outside the client-message list of " + std::to_string(count) +
                           " messages; nothing is marked or stored");
        return;
    }
    // Marked in the list before Save(), so that the stored list includes this completion.
    messages->clientMessages[static_cast<std::size_t>(mLevel)].isCompleted = true;
    messages->Save();
}

}  // namespace game
