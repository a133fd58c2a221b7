#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace kit {

// Stands in for the kit's start-up in its first scene: loads the scene at `buildIndex` before
// its first frame.
class NextSceneLoader : public engine::Component {
public:
    int buildIndex = 1;  // position in the build list

    void Start() override;

    static void Reflect(engine::TypeBuilder<NextSceneLoader>& t) {
        t.Field("buildIndex", &NextSceneLoader::buildIndex);
    }
};

}  // namespace kit
