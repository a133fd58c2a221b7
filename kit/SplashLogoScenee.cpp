#include "kit/SplashLogoScenee.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "kit/AdController.h"

namespace kit {

void SplashLogoScenee::Start() {
    // A panel left out of the scene is a configuration fault; the sequence still paces the run
    // and moves on, so a broken scene never strands the player on the logo.
    if (!GDPR_Panel) engine::Log::Error("SplashLogoScenee: GDPR_Panel is not set");
    if (!Ads_Init_Panel) engine::Log::Error("SplashLogoScenee: Ads_Init_Panel is not set");
    if (AdController* c = AdController::instance.Get()) c->CheckMyInternet();
    StartCoroutine(ChangeScene());
}

void SplashLogoScenee::Show(const engine::Ref<engine::GameObject>& panel, bool on) {
    if (engine::GameObject* p = panel.Get()) p->SetActive(on);
}

engine::Routine SplashLogoScenee::ChangeScene() {
    step = 1;
    Show(GDPR_Panel, true);
    Show(Ads_Init_Panel, false);
    co_await engine::WaitForSeconds{PanelSeconds};

    step = 2;
    if (AdController* c = AdController::instance.Get()) c->RequestAppOpenAtStartOfGame();
    Show(GDPR_Panel, false);
    Show(Ads_Init_Panel, true);
    co_await engine::WaitForSeconds{PanelSeconds};

    step = 3;
    engine::SceneManager::LoadScene(NextScene);
}

}  // namespace kit
