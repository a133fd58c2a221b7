/*
 * Runs the level's intro as a coroutine that shows an objective, waits for the player to enter the
 * car and then to leave it, and finally switches on the task system.
 */
#include "game/Level1.h"

#include "engine/core/Log.h"
#include "game/UIHandler.h"

namespace game {

namespace {
void Objective(const char* text) {
    if (UIHandler::Instance) UIHandler::Instance->ShowObjective(text);
}
}  // namespace

void Level1::Start() {
    if (!carEnterHandler)
        engine::Log::Error("Level1 on '" + GetGameObject().Name() +
                           "': carEnterHandler is not set; the intro waits for a car nobody can enter");
    StartCoroutine(Intro());
}

engine::Routine Level1::Intro() {
    if (car) car->SetActive(true);
    Objective("Go to your car.");
    // The reference is tested first, so an unset handler keeps the intro waiting here instead of
    // being dereferenced.
    co_await engine::WaitUntil{[this] { return carEnterHandler && carEnterHandler->isInCar; }};
    Objective("Go to crime scene.");
    co_await engine::WaitUntil{[this] { return carEnterHandler && !carEnterHandler->isInCar; }};
    Objective("You can see your tasks on your screen, go and complete them.");
    if (taskHandlerObj) taskHandlerObj->SetActive(true);
}

}  // namespace game
