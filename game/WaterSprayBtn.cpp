/*
 * Turns a held flag into spraying. SprayOnOff flips the flag, and Update reads it each frame to
 * drive the sound, the particles, the mop animation and the falling gauge. An empty gauge leads to
 * ResetValues, which clears the flag again.
 */
#include "game/WaterSprayBtn.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/RadialMenu.h"

namespace game {

namespace {

bool ActiveInHierarchy(const engine::Ref<engine::GameObject>& o) { return o && o->ActiveInHierarchy(); }

void PlayIdle(const std::vector<engine::Ref<engine::ParticleSystem>>& systems) {
    for (auto& ps : systems)
        if (ps && ps->GetGameObject().ActiveInHierarchy() && !ps->IsPlaying()) ps->Play();
}

}  // namespace

float WaterSprayBtn::Fill() const { return fillerImage ? fillerImage->FillAmount() : 0.0f; }

void WaterSprayBtn::StopParticles() {
    for (auto* list : {&waterParticles, &waterParticles1})
        for (auto& ps : *list)
            if (ps) ps->Stop();
}

void WaterSprayBtn::SprayOnOff() { isButtonHeld = !isButtonHeld; }

void WaterSprayBtn::Update() {
    if (isButtonHeld) {
        if (audioSource && !audioSource->IsPlaying()) audioSource->Play();
        if (Fill() > maxFill) {
            PlayIdle(waterParticles);
            PlayIdle(waterParticles1);
            // With fillSpeed 0.5, a full gauge of 1.0 lasts two game seconds.
            if (fillerImage) fillerImage->SetFillAmount(Fill() - fillSpeed * engine::Time::DeltaTime());
        }
        if (mopAnimator) mopAnimator->speed = 1;
    } else {
        if (audioSource) audioSource->Stop();
        StopParticles();
        if (mopAnimator) mopAnimator->speed = 0;
    }
    // Fill() is also 0 without an image, so the image test keeps an unset gauge from resetting the
    // tool every frame.
    if (fillerImage && Fill() <= 0.0f) ResetValues();
}

void WaterSprayBtn::ResetValues() {
    if (audioSource) audioSource->Stop();
    if (ActiveInHierarchy(mop)) {
        RadialMenu::isMop = true;
        mop->SetActive(false);
    }
    if (ActiveInHierarchy(sponge)) {
        RadialMenu::isMop = false;
        sponge->SetActive(false);
    }
    isButtonHeld = false;
    StopParticles();
    // Update calls this each frame while the gauge is empty; the test stops further clicks once
    // the bucket is out.
    if (!ActiveInHierarchy(waterBucket) && waterBucketBtn) waterBucketBtn->onClick.Invoke();
}

}  // namespace game
