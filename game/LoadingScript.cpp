/*
 * Carries out scene changes as one routine: show the overlay, hold the loading scene back, count
 * the bar up, wait for the load, then let the scene activate. The bar runs on its own clock and
 * does not measure the load, so the routine has to pass two gates, a full bar and a loaded scene.
 * While the overlay exists, success and failure both end in Test, after a delay or at once.
 */
#include "game/LoadingScript.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/remote/RemoteConfig.h"
#include "engine/ui/CanvasGroup.h"
#include "kit/AdController.h"

namespace game {

using kit::AdController;

void LoadingScript::Start() {
    // The flag is used up only when an ad controller exists, but before the remote switch is read,
    // so a switch that is off also ends the chance for this process.
    if (AdController::instance && OneTimeOnly) {
        OneTimeOnly = false;
        if (engine::RemoteConfig::DefaultInstance().GetBool("First_Time_AppOpen"))
            AdController::instance->ShowAppOpenAdAtFirstTimeIfAvailable();
    }
    if (engine::SceneManager::GetActiveScene().buildIndex == 1) StartCoroutine(AsynchronousLoad("MainMenu"));
}

engine::Routine LoadingScript::AsynchronousLoad(std::string scene) {
    // The routine runs on the caller's component; the overlay is checked after every wait.
    engine::Ref<LoadingScript> self(this);
    const std::string where = "LoadingScript '" + GetGameObject().Name() + "'";

    if (!dontShowBigBannerFirstTime)
        if (AdController* ads = AdController::instance.Get()) {
            ads->HideBannerAd(AdController::BannerAdTypes::BANNER);
            ads->showNativeBannerAd();
        }
    dontShowBigBannerFirstTime = false;
    engine::Runtime::Current().timeScale = 1;
    SetShown(true);
    int percentage = 0;
    std::shared_ptr<engine::AsyncOperation> load = engine::SceneManager::LoadSceneAsync(scene);
    // Held back until the bar is full; otherwise a quick load could replace the old scene in
    // mid-count.
    load->allowSceneActivation = false;
    co_await engine::WaitForSecondsRealtime{0.6f};
    // With the overlay gone the load is released, not left pending, and no member is touched
    // again.
    if (!self) {
        load->allowSceneActivation = true;
        co_return;
    }

    // Without a bar, or with a step that can never fill it, the overlay would stay up forever.
    const bool counts = loadingFill && addition > 0;
    if (!loadingFill)
        engine::Log::Warning(where + ": no loadingFill; loading '" + scene + "' without the bar");
    else if (!counts)
        engine::Log::Error(where + ": addition is " + std::to_string(addition) +
                           ", not above 0, so the bar could never fill; loading '" + scene + "' without it");
    // The percentage counts ticks, not fill: with addition 0.25 and an empty bar, four ticks fill
    // it and the text ends at "4 %".
    while (counts) {
        if (!self) break;
        // A bar destroyed during the count reads as full, which ends the loop before SetFillAmount
        // needs it.
        const float fill = loadingFill ? loadingFill->FillAmount() : 1.0f;
        engine::Runtime::Current().timeScale = 1;
        if (fill >= 1.0f) break;
        ++percentage;
        if (percentage <= 100 && loadingProgress) loadingProgress->text = std::to_string(percentage) + " %";
        loadingFill->SetFillAmount(fill + addition);
        co_await engine::WaitForSecondsRealtime{wait};
    }

    // A failed load (a name outside the build list, a refused file) never reaches 0.9.
    auto loaded = [load] { return load->progress >= 0.9f || load->isDone; };
    co_await engine::WaitUntil{loaded};
    if (!self) {
        load->allowSceneActivation = true;
        co_return;
    }
    if (load->progress < 0.9f) {
        engine::Log::Error(where + ": scene '" + scene + "' could not be loaded; the overlay is hidden again");
        Test();
        co_return;
    }
    engine::Runtime::Current().timeScale = 1;
    load->allowSceneActivation = true;
    engine::Runtime::Current().timeScale = 1;
    if (AdController* ads = AdController::instance.Get()) ads->HideBannerAd(AdController::BannerAdTypes::NATIVE);
    // Test is named by string here, so the name has to match the one registered in Reflect.
    Invoke("Test", 1.0f);
}

// The count starts from the bar's own fill, so without this reset the next load would find a full
// bar and skip the count.
void LoadingScript::Test() {
    engine::Runtime::Current().timeScale = 1;
    if (loadingProgress) loadingProgress->text = "0 %";
    if (loadingFill) loadingFill->SetFillAmount(0.0f);
    SetShown(false);
}

void LoadingScript::SetShown(bool shown) {
    if (auto* group = GetGameObject().GetComponent<engine::CanvasGroup>()) {
        group->alpha = shown ? 1.0f : 0.0f;
        group->blocksRaycasts = shown;
    }
}

}  // namespace game
