#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

namespace kit {

// Paces the first seconds of a run in the logo scene: the consent panel for 6 s of game time,
// then (after asking for the start-of-game app-open ad) the ads-initialising panel for 6 s, then
// the scene "Splash". The controller's own next-scene load may leave the logo scene earlier,
// which ends this sequence with it.
class SplashLogoScenee : public engine::Component {
public:
    static constexpr float PanelSeconds = 6;
    static constexpr const char* NextScene = "Splash";

    engine::Ref<engine::GameObject> GDPR_Panel;      // the consent panel; required
    engine::Ref<engine::GameObject> Ads_Init_Panel;  // the ads-initialising panel; required

    void Start() override;

    // 0 before the start, 1 on the consent panel, 2 on the ads-initialising panel, 3 once
    // "Splash" has been asked for.
    int Step() const { return step; }

    static void Reflect(engine::TypeBuilder<SplashLogoScenee>& t) {
        t.Field("GDPR_Panel", &SplashLogoScenee::GDPR_Panel);
        t.Field("Ads_Init_Panel", &SplashLogoScenee::Ads_Init_Panel);
    }

private:
    engine::Routine ChangeScene();
    static void Show(const engine::Ref<engine::GameObject>& panel, bool on);

    int step = 0;
};

}  // namespace kit
