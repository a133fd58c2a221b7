/*
 * Freezes the game through the time scale and swaps two captions on a countdown of unscaled time,
 * since scaled time stands still meanwhile.
 */
#include "kit/IOSRateMenuSupportManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace kit {

void IOSRateMenuSupportManager::Show(const engine::Ref<engine::Text>& caption, bool on) {
    if (engine::Text* t = caption.Get()) t->GetGameObject().SetActive(on);
}

void IOSRateMenuSupportManager::Start() {
    engine::Time::SetTimeScale(0);
    Show(txt_Loading, true);
    Show(txt_Ok, false);
}

void IOSRateMenuSupportManager::Update() {
    // Set again each frame, so a time scale changed elsewhere does not last while the overlay is
    // open.
    engine::Time::SetTimeScale(0);
    if (timer >= 0) {
        timer -= engine::Time::UnscaledDeltaTime() * 1.2f;
        // Once below 0 the timer stays there, so the captions swap once.
        if (timer < 0) {
            Show(txt_Loading, false);
            Show(txt_Ok, true);
        }
    }
}

void IOSRateMenuSupportManager::okButtonCLicked() {
    // The time scale outlives this object, so it has to be set back here.
    engine::Time::SetTimeScale(1);
    engine::Destroy(&GetGameObject());
}

}  // namespace kit
