// The three banner kinds of the ad controller: one view per kind, made and loaded on its first
// show, hidden and shown again as screens change, destroyed on a load failure or on request.
//
// The SDK raises a view's events on its own delivery thread. Each handler here only reads what
// the event carries (and the view's response information, which the SDK serves from any thread)
// and hands the rest to the main thread, where the flags, the view fields, the analytics reports
// and the controller's events are touched, in the order the SDK raised them.
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/remote/RemoteConfig.h"
#include "engine/services/ads/AdsSdk.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/BannerBgManager.h"
#include "kit/CorvelindAnalysisManager.h"
#include "kit/KitServices.h"

namespace kit {
namespace {

using engine::Log;
using engine::ads::AdSize;
using BannerAdTypes = AdController::BannerAdTypes;

// What differs between the kinds; the rules themselves are written once below.
struct BannerKind {
    const char* name;  // the paid word: the value name of BannerAdTypes
    std::shared_ptr<engine::ads::BannerView> AdController::*view;
    bool AdController::*requested;
    std::string AdController::*unitId;
    AdController::BannerAnchor AdController::*position;
    bool* showSwitch;
    const char* requestLine;
    const char* loadedLine;
    const char* failedLine;
    const char* showingLine;
    const char* analyticsWord;      // sent when loaded
    bool analyticsWhenOpened;       // also sent when the user opened the banner
    void (AdController::*raiseLoaded)();  // loaded, or an existing view shown again
    void (AdController::*raiseFailed)();
};

const BannerKind kinds[] = {
    {"BANNER", &AdController::bannerView, &AdController::isBannerAdBeingRequested, &AdController::ANDROID_Banner,
     &AdController::banner_Position, &AdConstants::showBannerAd, "------ REQUESTING BANNER AD -------",
     "------ BANNER AD LOADED -------", "------ LOAD FAILED BANNER AD -------", "------ SHOWING BANNER AD -------",
     "BANNER", true, &AdController::BannerAdLoadingSuccessful, &AdController::BannerLoadingFailed},
    {"ADAPTIVE", &AdController::adaptiveBannerView, &AdController::isAdaptiveBannerBeingRequested,
     &AdController::ANDROID_Banner, &AdController::adaptiveBannerPosition, &AdConstants::showAdaptiveBannerAd,
     "------ REQUESTING ADAPTIVE BANNER AD -------", "------ ADAPTIVE BANNER AD LOADED -------",
     "------ LOAD FAILED ADAPTIVE BANNER AD -------", "------ SHOWING ADAPTIVE BANNER AD -------", "ADAPTIVE_BANNER",
     true, &AdController::AdaptiveBannerAdLoadingSuccessful, &AdController::AdaptiveBannerLoadingFailed},
    {"NATIVE", &AdController::nativeBannerView, &AdController::isNativeBannerAdBeingRequested,
     &AdController::ANDROID_NativeBanner, &AdController::nativebannerPosition, &AdConstants::showNativeBannerAd,
     "------ REQUESTING NATIVE BANNER AD -------", "------ NATIVE BANNER AD LOADED -------",
     "------ LOAD FAILED NATIVE BANNER AD -------", "------ SHOWING NATIVE BANNER AD -------", "NATIVE_BANNER", false,
     &AdController::NativeBannerShow, &AdController::NativeBannerLoadingFailed},
};

// Nothing for a value outside the enum.
const BannerKind* KindOf(BannerAdTypes type) {
    const auto index = static_cast<int>(type);
    return index >= 0 && index < 3 ? &kinds[index] : nullptr;
}

}  // namespace

void AdController::ShowBannerAd() {
    if (engine::RemoteConfig::DefaultInstance().GetBool("Banner_Ad_Active")) ShowBannerAd(BannerAdTypes::BANNER);
}

void AdController::showNativeBannerAd() {
    if (engine::RemoteConfig::DefaultInstance().GetBool("BigBanner_Ad_Active")) ShowBannerAd(BannerAdTypes::NATIVE);
}

void AdController::ShowAdaptiveBannerAd() { ShowBannerAd(BannerAdTypes::ADAPTIVE); }

void AdController::ShowBannerAd(BannerAdTypes type) {
    if (!KindOf(type)) return;
    if (AdConstants::GetInternetStatus()) {
        switch (type) {
            case BannerAdTypes::BANNER: RequestBannerAd(); break;
            case BannerAdTypes::ADAPTIVE: RequestAdaptiveBannerAd(); break;
            case BannerAdTypes::NATIVE: RequestNativeBannerAd(0, nativebannerPosition); break;
        }
        return;
    }
    // Offline but on a network: keep the banner's place on the screen.
    if (AdConstants::isInternetReachable()) BackdropDefault(type);
}

void AdController::RequestBannerAd() { RequestBanner(BannerAdTypes::BANNER); }
void AdController::RequestAdaptiveBannerAd() { RequestBanner(BannerAdTypes::ADAPTIVE); }
// The parameters are not used: the big banner always has the medium-rectangle size and its
// configured position.
void AdController::RequestNativeBannerAd(int, BannerAnchor) { RequestBanner(BannerAdTypes::NATIVE); }

void AdController::RequestBanner(BannerAdTypes type) {
    const BannerKind& kind = *KindOf(type);
    if ((this->*kind.unitId).empty() || this->*kind.requested || !*kind.showSwitch) {
        BackdropDefault(type);
        return;
    }
    if (showLogs) Log::Info(kind.requestLine);
    if (const auto& existing = this->*kind.view) {
        BackdropFromView(type);
        existing->Show();
        (this->*kind.raiseLoaded)();
        return;
    }
    AdSize size = AdSize::MediumRectangle();
    if (type == BannerAdTypes::BANNER) {
        size = HasSmartbanner ? AdSize::SmartBanner() : AdSize::Banner();
        Banner_adSize = size;
    } else if (type == BannerAdTypes::ADAPTIVE) {
        size = AdSize::LandscapeAnchoredAdaptive(AdSize::FullWidth);
    }
    auto view = KitServices::Ads().CreateBannerView(this->*kind.unitId, size, this->*kind.position);
    this->*kind.view = view;
    BackdropFromView(type);
    ListenToBannerEvents(type, view);
    this->*kind.requested = true;
    view->LoadAd(CreateAdRequest());
}

void AdController::ListenToAdEventsNormalBanner() { ListenToBannerEvents(BannerAdTypes::BANNER, bannerView); }
void AdController::ListenToAdEventsAdaptiveBannerAd() {
    ListenToBannerEvents(BannerAdTypes::ADAPTIVE, adaptiveBannerView);
}
void AdController::ListenToAdEventsNativeBannerAd() { ListenToBannerEvents(BannerAdTypes::NATIVE, nativeBannerView); }

void AdController::ListenToBannerEvents(BannerAdTypes type, const std::shared_ptr<engine::ads::BannerView>& view) {
    if (!view) return;
    // The handlers live in the view's own lists, so they hold it weakly.
    const std::weak_ptr<engine::ads::BannerView> weak = view;
    view->onBannerAdLoaded.Add(
        Handoff<>([weak, type](AdController& c) { c.OnBannerLoaded(type, weak.lock()); }));
    view->onBannerAdLoadFailed.Add(Handoff<engine::ads::AdError>(
        [weak, type](AdController& c, const engine::ads::AdError&) { c.OnBannerLoadFailed(type, weak.lock()); }));
    view->onAdFullScreenContentOpened.Add(
        Handoff<>([weak, type](AdController& c) { c.OnBannerOpened(type, weak.lock()); }));
    // The response information is read as the event comes, while the view certainly exists.
    auto paid = Handoff<engine::ads::PaidValue, std::shared_ptr<const engine::ads::AdResponseInfo>>(
        [type](AdController& c, const engine::ads::PaidValue& value,
               const std::shared_ptr<const engine::ads::AdResponseInfo>& info) { c.OnBannerPaid(type, value, info); });
    view->onAdPaid.Add([weak, paid](const engine::ads::PaidValue& value) {
        const auto live = weak.lock();
        paid(value, live ? live->GetResponseInfo() : nullptr);
    });
    view->onAdImpressionRecorded.Add(Handoff<>([](AdController&) { Log::Info("Banner view recorded an impression."); }));
    view->onAdClicked.Add(Handoff<>([](AdController&) { Log::Info("Banner view was clicked."); }));
    view->onAdFullScreenContentClosed.Add(
        Handoff<>([](AdController&) { Log::Info("Banner view full screen content closed."); }));
}

// A view that is no longer its kind's view, because a newer one has taken its place, says
// nothing about the newer one's load: its loaded, failed and opened events are dropped.
bool AdController::IsCurrentBanner(BannerAdTypes type, const std::shared_ptr<engine::ads::BannerView>& view) const {
    const auto& current = this->*KindOf(type)->view;
    return !current || current == view;
}

void AdController::OnBannerLoaded(BannerAdTypes type, const std::shared_ptr<engine::ads::BannerView>& view) {
    if (!IsCurrentBanner(type, view)) return;
    const BannerKind& kind = *KindOf(type);
    if (showLogs) Log::Info(kind.loadedLine);
    ReportAdShown(kind.analyticsWord);
    this->*kind.requested = false;
    (this->*kind.raiseLoaded)();
}

void AdController::OnBannerLoadFailed(BannerAdTypes type, const std::shared_ptr<engine::ads::BannerView>& view) {
    if (!IsCurrentBanner(type, view)) return;
    const BannerKind& kind = *KindOf(type);
    if (showLogs) Log::Info(kind.failedLine);
    this->*kind.requested = false;
    if (view) view->Destroy();
    if (this->*kind.view == view) (this->*kind.view).reset();
    (this->*kind.raiseFailed)();
}

void AdController::OnBannerOpened(BannerAdTypes type, const std::shared_ptr<engine::ads::BannerView>& view) {
    if (!IsCurrentBanner(type, view)) return;
    const BannerKind& kind = *KindOf(type);
    if (showLogs) Log::Info(kind.showingLine);
    this->*kind.requested = false;
    if (kind.analyticsWhenOpened) ReportAdShown(kind.analyticsWord);
}

void AdController::OnBannerPaid(BannerAdTypes type, const engine::ads::PaidValue& paid,
                                const std::shared_ptr<const engine::ads::AdResponseInfo>& info) {
    const BannerKind& kind = *KindOf(type);
    const std::string paidLine =
        "Banner view paid " + std::to_string(paid.valueMicros) + " " + paid.currencyCode + ".";
    auto report = [&] { ReportPaid(kind.name, info, paid); };
    switch (type) {
        case BannerAdTypes::BANNER:
            if (!sendAdPaidEvents) return;
            Log::Info(paidLine);
            Log::Info("------ PAID EVENT BannerAd -------");
            report();
            break;
        case BannerAdTypes::ADAPTIVE:
            if (!sendAdPaidEvents) return;
            Log::Info("------ PAID EVENT Adaptive BannerAd -------");
            report();
            break;
        case BannerAdTypes::NATIVE:
            Log::Info(paidLine);
            if (!sendAdPaidEvents) return;
            report();
            Log::Info("------ PAID EVENT NATIVE BANNER -------");
            break;
    }
}

void AdController::HideBannerAd(BannerAdTypes type) {
    const BannerKind* kind = KindOf(type);
    if (!kind) return;
    if (const auto& view = this->*kind->view) view->Hide();
    BackdropRemove(type);
}


void AdController::DestroyBannerAd(BannerAdTypes type) {
    switch (type) {
        case BannerAdTypes::BANNER: DestroySdkBannerAd(); break;
        case BannerAdTypes::ADAPTIVE: DestroySdkAdaptiveAd(); break;
        case BannerAdTypes::NATIVE: DestroySdkNativeAd(); break;
        default: return;
    }
    BackdropRemove(type);
}

void AdController::DestroySdkBanner(BannerAdTypes type) {
    auto& view = this->*KindOf(type)->view;
    if (!view) return;
    view->Destroy();
    view.reset();
}

void AdController::DestroySdkBannerAd() { DestroySdkBanner(BannerAdTypes::BANNER); }
void AdController::DestroySdkAdaptiveAd() { DestroySdkBanner(BannerAdTypes::ADAPTIVE); }
void AdController::DestroySdkNativeAd() { DestroySdkBanner(BannerAdTypes::NATIVE); }

void AdController::HideSdkBanner(BannerAdTypes type) {
    if (const auto& view = this->*KindOf(type)->view) view->Hide();
}

void AdController::HideSdkBannerAd() { HideSdkBanner(BannerAdTypes::BANNER); }
void AdController::HideSdkAdaptiveBannerAd() { HideSdkBanner(BannerAdTypes::ADAPTIVE); }
void AdController::HideSdkNativeAd() { HideSdkBanner(BannerAdTypes::NATIVE); }

void AdController::ShowBanner() { ShowBannerAd(BannerAdTypes::BANNER); }
void AdController::Hidebanner() { HideBannerAd(BannerAdTypes::BANNER); }
void AdController::DestroyBanner() { DestroyBannerAd(BannerAdTypes::BANNER); }
void AdController::ShowAdaptivebanner() { ShowBannerAd(BannerAdTypes::ADAPTIVE); }
void AdController::HideAdaptivebanner() { HideBannerAd(BannerAdTypes::ADAPTIVE); }
void AdController::DestroyAdatvebanner() { DestroyBannerAd(BannerAdTypes::ADAPTIVE); }
void AdController::ShowNativebanner() { ShowBannerAd(BannerAdTypes::NATIVE); }
void AdController::HideNativebanner() { HideBannerAd(BannerAdTypes::NATIVE); }
void AdController::DestroyNativebanner() { DestroyBannerAd(BannerAdTypes::NATIVE); }

// The backdrop behind the banners: sized from the kind's view, a placeholder of default size, or
// removed. Skipped when the controller has no backdrop (showBannerBackground off at creation).
void AdController::BackdropFromView(BannerAdTypes type) {
    BannerBgManager* backdrop = bannerBGScript.Get();
    const auto& view = this->*KindOf(type)->view;
    if (!backdrop) return;
    if (!view) {
        BackdropDefault(type);
        return;
    }
    switch (type) {
        case BannerAdTypes::BANNER: backdrop->SetBannerSize(*view); break;
        case BannerAdTypes::ADAPTIVE: backdrop->SetAdaptivBannerSize(*view); break;
        case BannerAdTypes::NATIVE: backdrop->SetNativeSize(*view); break;
    }
}

void AdController::BackdropDefault(BannerAdTypes type) {
    BannerBgManager* backdrop = bannerBGScript.Get();
    if (!backdrop) return;
    switch (type) {
        case BannerAdTypes::BANNER: backdrop->SetDefaultBannerSize(); break;
        case BannerAdTypes::ADAPTIVE: backdrop->SetDefaultAdaptiveBannerSize(); break;
        case BannerAdTypes::NATIVE: backdrop->SetDefaultNativeSize(); break;
    }
}

void AdController::BackdropRemove(BannerAdTypes type) {
    BannerBgManager* backdrop = bannerBGScript.Get();
    if (!backdrop) return;
    switch (type) {
        case BannerAdTypes::BANNER: backdrop->DestroyBannerBG(); break;
        case BannerAdTypes::ADAPTIVE: backdrop->DestroyAdaptiveBannerBG(); break;
        case BannerAdTypes::NATIVE: backdrop->DestroyNativeG(); break;
    }
}

}  // namespace kit
