/*
 * Plays a list of textures as a flip-book on the object's line renderer, which Awake looks up
 * before Update uses it.
 */
#include "game/LineRendererAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"

namespace game {

void LineRendererAnimation::Awake() {
    lineRenderer = engine::Ref<engine::LineRenderer>(GetGameObject().GetComponent<engine::LineRenderer>());
}

void LineRendererAnimation::Update() {
    fpsCounter += engine::Time::DeltaTime();
    // At fps 10 a step waits for 0.1 seconds of accumulated time.
    if (fpsCounter < 1.0f / fps) return;
    // The overshoot is dropped, so a long frame advances one texture, not several.
    fpsCounter = 0;
    // An empty list or a missing renderer is bad scene data: said once, and the flip-book stands still.
    if (textures.empty() || !lineRenderer) {
        if (!complained)
            engine::Log::Error("LineRendererAnimation on '" + GetGameObject().Name() + "': " +
                               (textures.empty() ? "textures is empty" : "the object has no LineRenderer") +
                               "; nothing is animated");
        complained = true;
        return;
    }
    ++animationStep;
    // With three textures, step 2 becomes 3 and wraps to 0; a negative step also restarts there.
    if (animationStep < 0 || static_cast<std::size_t>(animationStep) >= textures.size()) animationStep = 0;
    lineRenderer->GetMaterial()->SetTexture(engine::Material::MainTex, textures[static_cast<std::size_t>(animationStep)]);
}

}  // namespace game
