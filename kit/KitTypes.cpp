/*
 * Hands the engine the text names of the kit's enums and components, plus one resource loader.
 * Enums are given as ordered lists of names and components as a type paired with a string. Each
 * entry is written by hand, so a change to an enum or a class in its own header has to be carried
 * over here as well.
 */
#include "kit/KitTypes.h"

#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "kit/AdController.h"
#include "kit/AdWidget.h"
#include "kit/AdControllerCountdown.h"
#include "kit/AdsEvents.h"
#include "kit/AppTrackingTransparencyExample.h"
#include "kit/AnalyticsManager.h"
#include "kit/BannerBgManager.h"
#include "kit/ConnectionManager.h"
#include "kit/ConnectionResult.h"
#include "kit/CorvelindAnalysisManager.h"
#include "kit/CorvelindSessionTimeManager.h"
#include "kit/CrossPromoCreater.h"
#include "kit/CrossPromoManager.h"
#include "kit/CrossPromotionDialog.h"
#include "kit/DeviceSettings.h"
#include "kit/DeviceSettingsManager.h"
#include "kit/InternetAvailabilityTest.h"
#include "kit/GDPRScript.h"
#include "kit/GarbageMemoryManager.h"
#include "kit/HideObject.h"
#include "kit/InappReviewManager.h"
#include "kit/IOSRateMenuSupportManager.h"
#include "kit/NativeAndroidRateDialogListener.h"
#include "kit/PluginCallbacksTest.h"
#include "kit/SplashLogoScenee.h"
#include "kit/VideoAdWidget.h"
#include "kit/TestingAds.h"
#include "kit/UIBindings.h"
#include "kit/iOSPluginCallBacks.h"

namespace kit {

void RegisterTypes() {
    // The call receives names without values, so a name's place in the list is all that can tie it
    // to an enumerator. STATIC stands at place 0 and OPEN_AD at place 4; adding, removing or
    // reordering enumerators needs the same change in this list.
    engine::RegisterEnumSequence<AdController::AdType>({"STATIC", "INTERSTITIAL", "REWARDED", "REWARDED_INTERSTITIAL", "OPEN_AD"});
    engine::RegisterEnumSequence<AdController::BannerAdTypes>({"BANNER", "ADAPTIVE", "NATIVE"});
    engine::RegisterEnumSequence<AdController::RewardsMethod>({"PerFrame", "OnResume", "OnGaveReward"});
    // The odd capital in Device_8_1_LoWMemory is part of the name handed over, so tidying it here
    // would change the registered name.
    engine::RegisterEnumSequence<AdController::DeviceSetting>(
        {"NONE", "Device_8_1", "Device_8_1_LoWMemory", "LowMemory", "LowGraphicMemory", "LowBattery", "TrimMemory"});
    engine::RegisterEnumSequence<AdController::BannerAnchor>(
        {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"});
    engine::RegisterEnumSequence<AnalyticsType>({"ENGINE", "CLOUD", "SOCIAL", "NONE"});
    // The template argument picks the class and the string is the name kept for it. The two are
    // written separately, so renaming the class leaves the registered name as it was until the
    // string is edited too.
    engine::Registry::Register<CorvelindAnalysisManager>("CorvelindAnalysisManager");
    engine::RegisterEnumSequence<DeviceType>({"Android", "Ios"});
    // Runs from Any at place 0 to Android_12 at place 11. A name put in the middle shifts the
    // place of every later one.
    engine::RegisterEnumSequence<AndroidOS>({"Any", "Android_5_0", "Android_5_1", "Android_6_0", "Android_7_0", "Android_7_1",
                                             "Android_8_0", "Android_8_1", "Android_9_0", "Android_10", "Android_11", "Android_12"});
    engine::RegisterEnumSequence<IOSOS>({"Any", "IOS_11", "IOS_12", "IOS_13", "IOS_14", "IOS_15"});
    engine::Registry::Register<DeviceSettingsManager>("DeviceSettingsManager");
    engine::Registry::Register<AdController>("AdController");
    engine::Registry::Register<AdControllerCountdown>("AdControllerCountdown");
    engine::Registry::Register<GDPRScript>("GDPRScript");
    engine::Registry::Register<SplashLogoScenee>("SplashLogoScenee");
    engine::Registry::Register<PluginCallbacksTest>("PluginCallbacksTest");
    engine::Registry::Register<TestingAds>("TestingAds");
    engine::Registry::Register<InappReviewManager>("InappReviewManager");
    engine::Registry::Register<BannerBgManager>("BannerBgManager");
    engine::Registry::Register<IOSRateMenuSupportManager>("IOSRateMenuSupportManager");
    engine::Registry::Register<NativeAndroidRateDialogListener>("NativeAndroidRateDialogListener");
    // Goes to the resource system with its own Load function, not to the component registry like
    // the classes around it.
    engine::Resources::RegisterLoader<CrossPromoCreater>(&CrossPromoCreater::Load);
    engine::Registry::Register<CrossPromoManager>("CrossPromoManager");
    engine::Registry::Register<CrossPromotionDialog>("CrossPromotionDialog");
    engine::Registry::Register<AdWidget>("AdWidget");
    engine::Registry::Register<VideoAdWidget>("VideoAdWidget");
    // NetorkCardDisabled is spelled as in the enum, and ConnectionResultName returns the same
    // text; change all of them together or none.
    engine::RegisterEnumSequence<CorvelindInternetAvailability::ConnectionResult>({"Working", "NetorkCardDisabled", "CannotReachWebsite"});
    // Registered without the nested namespace, so this name and the next one share one flat set
    // with the rest of the kit's names.
    engine::Registry::Register<CorvelindInternetAvailability::ConnectionManager>("ConnectionManager");
    engine::Registry::Register<CorvelindInternetAvailability::InternetAvailabilityTest>("InternetAvailabilityTest");
    engine::RegisterEnumSequence<SessionTimeMethods>({"SecondTick", "EveryFrame"});
    engine::Registry::Register<CorvelindSessionTimeManager>("CorvelindSessionTimeManager");
    engine::Registry::Register<AnalyticsManager>("AnalyticsManager");
    engine::Registry::Register<AdsEvents>("AdsEvents");
    engine::Registry::Register<HideObject>("HideObject");
    engine::Registry::Register<GarbageMemoryManager>("GarbageMemoryManager");
    engine::Registry::Register<AppTrackingTransparencyExample>("AppTrackingTransparencyExample");
    engine::Registry::Register<iOSPluginCallBacks>("iOSPluginCallBacks");
    engine::Registry::Register<UIBindings>("UIBindings");
}

}  // namespace kit
