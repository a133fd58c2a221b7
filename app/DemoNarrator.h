#pragma once
#include <string>

#include "engine/core/Reflection.h"

namespace app {

// The demo scene's only actor: says what the engine does for it, then moves to the next scene.
class DemoNarrator : public engine::Component {
public:
    std::string nextScene;      // empty: stay
    float announceAfter = 2.0f; // game seconds until the delayed call
    float leaveAfter = 3.0f;    // real seconds until the scene change

    void Start() override;
    void Announce();

    static void Reflect(engine::TypeBuilder<DemoNarrator>& t) {
        t.Field("nextScene", &DemoNarrator::nextScene)
            .Field("announceAfter", &DemoNarrator::announceAfter)
            .Field("leaveAfter", &DemoNarrator::leaveAfter)
            .Op("Announce", &DemoNarrator::Announce);
    }

private:
    engine::Routine Tick();
};

}  // namespace app
