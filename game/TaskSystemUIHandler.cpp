/*
 * Shows the task rows in a fixed set of HUD slots and switches outlines on the unfinished task
 * objects on and off. TaskSystemHandler calls SetUI, sets the back reference and then calls
 * ShowHints, which walks the four handlers' lists through that reference and schedules HideHints.
 * Rows and hints are independent: the rows come from the list passed in, the hints from the
 * objects' own flags.
 */
#include "game/TaskSystemUIHandler.h"

#include <string>

#include "engine/render/Outline.h"
#include "game/TaskSystemHandler.h"

namespace game {

namespace {

constexpr float HintSeconds = 5.0f;  // game seconds until the scheduled hide

// An object without an Outline component is passed over, so it simply gets no hint.
void SetHighlight(engine::Component& target, bool on) {
    if (auto* outline = target.GetGameObject().GetComponent<engine::Outline>()) outline->SetEnabled(on);
}

// Calls visit on every live object of a handler's list, in list order.
template <class H, class L, class F>
void ForEach(const engine::Ref<H>& handler, L H::*list, F&& visit) {
    // A missing handler counts as an empty list, and entries whose object is gone are skipped, so
    // visit receives live objects only.
    if (!handler) return;
    for (auto& item : (*handler).*list)
        if (item) visit(*item);
}

}  // namespace

void TaskSystemUIHandler::Reflect(engine::TypeBuilder<TaskSystemUIHandler>& t) {
    t.Field("taskSystemHandler", &TaskSystemUIHandler::taskSystemHandler)
        .Field("descriptionTxts", &TaskSystemUIHandler::descriptionTxts)
        .Field("amountTxts", &TaskSystemUIHandler::amountTxts)
        .Field("taskParents", &TaskSystemUIHandler::taskParents)
        .Op("ShowHints", &TaskSystemUIHandler::ShowHints)
        .Op("HideHints", &TaskSystemUIHandler::HideHints);
}

void TaskSystemUIHandler::SetUI(const std::vector<TaskDetails>& rows) {
    // Every slot is hidden first, so one used by an earlier, longer list does not stay visible:
    // with 4 slots and 3 rows, the fourth ends up off.
    for (auto& slot : taskParents)
        if (slot) slot->SetActive(false);
    for (std::size_t i = 0; i < rows.size() && i < taskParents.size(); ++i) {
        if (taskParents[i]) taskParents[i]->SetActive(true);
        // The text lists may be shorter than the slots in a broken scene; such a slot shows no text.
        if (i < descriptionTxts.size() && descriptionTxts[i]) descriptionTxts[i]->text = rows[i].taskTxt;
        // A row with doneCount 2 and amount 5 reads "2/5".
        if (i < amountTxts.size() && amountTxts[i])
            amountTxts[i]->text = std::to_string(rows[i].doneCount) + "/" + std::to_string(rows[i].amount);
    }
}

void TaskSystemUIHandler::ShowHints() {
    // This only switches highlights on; an object finished while its outline is lit keeps it until
    // HideHints runs.
    if (TaskSystemHandler* tasks = taskSystemHandler.Get()) {
        ForEach(tasks->trashTaskHandler, &TrashTaskHandler::trashObjects, [](Trash& o) {
            if (!o.isPicked) SetHighlight(o, true);
        });
        ForEach(tasks->cleaningTaskHandler, &CleaningTaskHandler::cleanableObjects, [](CleanableObject& o) {
            if (!o.isCleaned) SetHighlight(o, true);
        });
        ForEach(tasks->deadbodyTaskHandler, &DeadbodyTaskHandler::deadBodies, [](DeadBody& o) {
            if (!o.isPlaced) SetHighlight(o, true);
        });
        ForEach(tasks->pickableTaskHandler, &PickableTaskHandler::simpleObjectsPicker, [](SimpleObjectPicker& o) {
            if (!o.isPlaced) SetHighlight(o, true);
        });
    }
    // Scheduled even when there is no task system; HideHints then returns without doing anything.
    Invoke("HideHints", HintSeconds);
}

void TaskSystemUIHandler::HideHints() {
    TaskSystemHandler* tasks = taskSystemHandler.Get();
    if (!tasks) return;
    // Takes the common base class, so one function serves all four object types. It tests no
    // finished flag, because objects completed since ShowHints must lose their highlight too.
    auto off = [](engine::Component& o) { SetHighlight(o, false); };
    ForEach(tasks->trashTaskHandler, &TrashTaskHandler::trashObjects, off);
    ForEach(tasks->cleaningTaskHandler, &CleaningTaskHandler::cleanableObjects, off);
    ForEach(tasks->deadbodyTaskHandler, &DeadbodyTaskHandler::deadBodies, off);
    ForEach(tasks->pickableTaskHandler, &PickableTaskHandler::simpleObjectsPicker, off);
}

}  // namespace game
