#pragma once
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace game {

// The spray button: while held it sprays water, plays the spray sound and the mop's animation
// and drains the gauge; an empty gauge puts the tool away and brings out the bucket.
class WaterSprayBtn : public engine::Component {
public:
    engine::Ref<engine::Animator> mopAnimator;  // speed 1 while spraying, 0 otherwise
    engine::Ref<engine::GameObject> mop;
    engine::Ref<engine::GameObject> sponge;
    std::vector<engine::Ref<engine::ParticleSystem>> waterParticles;
    std::vector<engine::Ref<engine::ParticleSystem>> waterParticles1;
    engine::Ref<engine::Image> fillerImage;  // fill amount 0..1 is the water left
    float fillSpeed = 0.5f;                  // fill amount drained per game second of spraying
    float maxFill = 0.0f;                    // spraying needs a fill amount above this
    bool isButtonHeld = false;
    engine::Ref<engine::Button> waterBucketBtn;  // its click brings out the bucket (scene binding)
    engine::Ref<engine::GameObject> waterBucket;
    engine::Ref<engine::AudioSource> audioSource;  // the spray sound

    // Bound to the button's press and to its release: flips isButtonHeld.
    void SprayOnOff();
    // Puts the tool away and starts the refill.
    void ResetValues();

    void Update() override;

    static void Reflect(engine::TypeBuilder<WaterSprayBtn>& t) {
        t.Field("mopAnimator", &WaterSprayBtn::mopAnimator)
            .Field("mop", &WaterSprayBtn::mop)
            .Field("sponge", &WaterSprayBtn::sponge)
            .Field("waterParticles", &WaterSprayBtn::waterParticles)
            .Field("waterParticles1", &WaterSprayBtn::waterParticles1)
            .Field("fillerImage", &WaterSprayBtn::fillerImage)
            .Field("fillSpeed", &WaterSprayBtn::fillSpeed)
            .Field("maxFill", &WaterSprayBtn::maxFill)
            .Field("isButtonHeld", &WaterSprayBtn::isButtonHeld)
            .Field("waterBucketBtn", &WaterSprayBtn::waterBucketBtn)
            .Field("waterBucket", &WaterSprayBtn::waterBucket)
            .Field("audioSource", &WaterSprayBtn::audioSource)
            .Op("SprayOnOff", &WaterSprayBtn::SprayOnOff)
            .Op("ResetValues", &WaterSprayBtn::ResetValues);
    }

private:
    float Fill() const;
    void StopParticles();
};

}  // namespace game
