#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Texture.h"

namespace game {

// A flip-book on the line renderer of the same object: every 1 / fps game seconds the line's own
// material shows the next texture of the list, wrapping round.
class LineRendererAnimation : public engine::Component {
public:
    engine::Ref<engine::LineRenderer> lineRenderer;          // found on the same object at creation
    std::vector<std::shared_ptr<engine::Texture>> textures;  // the frames; at least one
    std::int32_t animationStep = 0;                          // index of the frame shown
    float fps = 30;                                          // frames per game second
    float fpsCounter = 0;                                    // game seconds since the last change

    void Awake() override;
    // The surplus time past a frame change is dropped, not carried over.
    void Update() override;

    static void Reflect(engine::TypeBuilder<LineRendererAnimation>& t) {
        t.Field("textures", &LineRendererAnimation::textures)
            .Field("animationStep", &LineRendererAnimation::animationStep)
            .Field("fps", &LineRendererAnimation::fps)
            .Field("fpsCounter", &LineRendererAnimation::fpsCounter);
    }

private:
    bool complained = false;  // the bad-data line was written once
};

}  // namespace game
