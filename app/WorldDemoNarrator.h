#pragma once
#include <glm/glm.hpp>

#include "engine/core/Reflection.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/world/FirstPersonController.h"
#include "engine/world/Rigidbody.h"
#include "engine/world/VehicleController.h"

namespace app {

// Says what happens in the world demo: the dropped box landing, the spray hitting the wall, the
// car driving off and the player walking into a wall.
class WorldDemoNarrator : public engine::Component {
public:
    engine::Ref<engine::Rigidbody> box;
    engine::Ref<engine::ParticleSystem> spray;
    engine::Ref<engine::VehicleController> car;
    engine::Ref<engine::FirstPersonController> player;
    float driveSeconds = 3.0f;  // game seconds of full throttle

    void Start() override;
    void Update() override;
    void OnParticleCollision(engine::GameObject& other) override;

    static void Reflect(engine::TypeBuilder<WorldDemoNarrator>& t) {
        t.Field("box", &WorldDemoNarrator::box)
            .Field("spray", &WorldDemoNarrator::spray)
            .Field("car", &WorldDemoNarrator::car)
            .Field("player", &WorldDemoNarrator::player)
            .Field("driveSeconds", &WorldDemoNarrator::driveSeconds);
    }

private:
    engine::Routine Drive();
    engine::Routine Walk();
    bool boxLanded = false;
    int sprayHits = 0;
    double restingSince = -1;
};

}  // namespace app
