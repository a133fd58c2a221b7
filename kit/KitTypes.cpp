#include "kit/KitTypes.h"

#include "engine/core/Reflection.h"
#include "kit/AdController.h"
#include "kit/CorvelindAnalysisManager.h"
#include "kit/NextSceneLoader.h"

namespace kit {

void RegisterTypes() {
    engine::RegisterEnumSequence<AdController::AdType>({"STATIC", "INTERSTITIAL", "REWARDED", "REWARDED_INTERSTITIAL", "OPEN_AD"});
    engine::RegisterEnumSequence<AdController::BannerAdTypes>({"BANNER", "ADAPTIVE", "NATIVE"});
    engine::Registry::Register<CorvelindAnalysisManager>("CorvelindAnalysisManager");
    engine::Registry::Register<AdController>("AdController");
    engine::Registry::Register<NextSceneLoader>("NextSceneLoader");
}

}  // namespace kit
