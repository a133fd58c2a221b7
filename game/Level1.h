#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "game/CarEnterHandler.h"

namespace game {

// The level's intro: the car appears, the player gets in, drives to the crime scene and gets
// out; then the task system is switched on. Runs once, from before the first frame.
class Level1 : public engine::Component {
public:
    engine::Ref<engine::GameObject> car;             // switched on when the intro starts
    engine::Ref<engine::GameObject> taskHandlerObj;  // the task system, switched on at the end
    engine::Ref<CarEnterHandler> carEnterHandler;    // whose isInCar the intro watches

    void Start() override;

    static void Reflect(engine::TypeBuilder<Level1>& t) {
        t.Field("car", &Level1::car)
            .Field("taskHandlerObj", &Level1::taskHandlerObj)
            .Field("carEnterHandler", &Level1::carEnterHandler);
    }

private:
    engine::Routine Intro();
};

}  // namespace game
