/*
 * Turns button presses into calls on the ad controller and mirrors log lines into a text element.
 * Banner and load presses call the controller directly, while full-screen show presses store a
 * moment in the shared AdConstants::currentState and let the controller's ChangeState act on it.
 * The controller is looked up anew at each press, so no pointer to it is kept between calls. The
 * log subscription lasts from OnEnable to OnDisable, with the destructor as a second way out, and
 * logSink is the only record of it.
 */
#include "kit/TestingAds.h"

#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/ConnectionResult.h"
#include "kit/Network.h"

namespace kit {
using engine::Log;
using CorvelindInternetAvailability::ConnectionResult;
using CorvelindInternetAvailability::Network;

namespace {

// The live controller, or null: then a press does nothing.
AdController* Controller() { return AdController::instance.Get(); }

// The ad moment of the full-screen dispatch that a show button stands for.
void ShowAtMoment(AdConstants::States moment) {
    AdController* c = Controller();
    if (!c) return;
    // ChangeState takes no argument, so the moment has to be in the shared state before the call.
    // It stays there afterwards; the former value is not put back.
    AdConstants::currentState = moment;
    c->ChangeState();
}

}  // namespace

// The operation names are strings of their own: renaming a handler does not change the name it is
// registered under.
void TestingAds::Reflect(engine::TypeBuilder<TestingAds>& t) {
    t.Field("debugText", &TestingAds::debugText)
        .Op("ShowBanner", &TestingAds::ShowBanner)
        .Op("HideBanner", &TestingAds::HideBanner)
        .Op("DestroyBanner", &TestingAds::DestroyBanner)
        .Op("ShowAdaptiveBanner", &TestingAds::ShowAdaptiveBanner)
        .Op("HideAdaptiveBanner", &TestingAds::HideAdaptiveBanner)
        .Op("DestroyAdaptiveBanner", &TestingAds::DestroyAdaptiveBanner)
        .Op("ShowNativeBanner", &TestingAds::ShowNativeBanner)
        .Op("HideNativeBanner", &TestingAds::HideNativeBanner)
        .Op("DestroyNativeBanner", &TestingAds::DestroyNativeBanner)
        .Op("RequestStaticAd", &TestingAds::RequestStaticAd)
        .Op("ShowStaticAd", &TestingAds::ShowStaticAd)
        .Op("RequestInterstitilAd", &TestingAds::RequestInterstitilAd)
        .Op("ShowInterstitilAd", &TestingAds::ShowInterstitilAd)
        .Op("RequestRewardedAd", &TestingAds::RequestRewardedAd)
        .Op("ShowRewardedAd", &TestingAds::ShowRewardedAd)
        .Op("RequestRewardedInterstitialAd", &TestingAds::RequestRewardedInterstitialAd)
        .Op("ShowRewardedInterstitialAd", &TestingAds::ShowRewardedInterstitialAd)
        .Op("CheckInternet", &TestingAds::CheckInternet);
}

// Covers a screen destroyed while still subscribed; after OnDisable the id is already 0 and this
// does nothing.
TestingAds::~TestingAds() { StopListening(); }

void TestingAds::Start() {
    if (AdController* c = Controller()) c->ShowAppOpenAdAtFirstTimeIfAvailable();
}

// The log calls its listeners on whichever thread writes; only the main thread's lines reach the
// text, and the listener holds the screen by a handle, so a line written as the screen goes away
// finds nothing to change.
void TestingAds::OnEnable() {
    // Two enables in a row must leave one sink: without this the first id would be overwritten and
    // that sink could no longer be removed.
    StopListening();
    mainThread = std::this_thread::get_id();
    // The id is copied into the sink, so a line from another thread is turned away without reading
    // any member of the screen.
    const std::thread::id main = mainThread;
    const engine::Ref<TestingAds> self(this);
    logSink = Log::AddSink([main, self](const Log::Line& line) {
        if (std::this_thread::get_id() != main) return;
        if (TestingAds* screen = self.Get()) screen->ShowLogsOnText(line.text, std::string(), line.level);
    });
}

void TestingAds::OnDisable() { StopListening(); }

// Called from OnEnable, OnDisable and the destructor in whatever order they come. Clearing the id
// after the removal makes a repeated call harmless.
void TestingAds::StopListening() {
    if (logSink == 0) return;
    Log::RemoveSink(logSink);
    logSink = 0;
}

// The stack trace and the level are ignored, so an error looks the same on screen as an
// information line.
void TestingAds::ShowLogsOnText(const std::string& logString, const std::string&, engine::LogLevel) {
    engine::Text* text = debugText.Get();
    if (!text) return;
    text->text = "\n" + std::string(RuleLength, '=') + "\n" + logString;
}

void TestingAds::ShowBanner() {
    if (AdController* c = Controller()) c->ShowBannerAd();
}

void TestingAds::HideBanner() {
    if (AdController* c = Controller()) c->HideBannerAd();
}

void TestingAds::DestroyBanner() {
    // Destroying goes through one controller method that is told the banner kind, whereas showing
    // and hiding have a method for each kind.
    if (AdController* c = Controller()) c->DestroyBannerAd(AdController::BannerAdTypes::BANNER);
}

void TestingAds::ShowAdaptiveBanner() {
    if (AdController* c = Controller()) c->ShowAdaptiveBannerAd();
}

void TestingAds::HideAdaptiveBanner() {
    if (AdController* c = Controller()) c->HideAdaptiveBannerAd();
}

void TestingAds::DestroyAdaptiveBanner() {
    if (AdController* c = Controller()) c->DestroyBannerAd(AdController::BannerAdTypes::ADAPTIVE);
}

void TestingAds::ShowNativeBanner() {
    if (AdController* c = Controller()) c->showNativeBannerAd();
}

void TestingAds::HideNativeBanner() {
    if (AdController* c = Controller()) c->hideNativeBannerAd();
}

void TestingAds::DestroyNativeBanner() {
    if (AdController* c = Controller()) c->DestroyBannerAd(AdController::BannerAdTypes::NATIVE);
}

void TestingAds::RequestStaticAd() {
    // Asks for a load at each press, without first testing for an ad already waiting as
    // RequestRewardedAd does.
    if (AdController* c = Controller()) c->LoadAd(AdController::AdType::STATIC);
}

// The pause moment: static and interstitial ads in turn, static first.
void TestingAds::ShowStaticAd() { ShowAtMoment(AdConstants::States::OnPause); }

void TestingAds::RequestInterstitilAd() {
    if (AdController* c = Controller()) c->LoadAd(AdController::AdType::INTERSTITIAL);
}

// The button only names the moment; which ad appears is left to the controller's dispatch.
void TestingAds::ShowInterstitilAd() { ShowAtMoment(AdConstants::States::OnGameOver); }

// A ready rewarded ad is kept: a second request would replace it.
void TestingAds::RequestRewardedAd() {
    AdController* c = Controller();
    if (c && !c->IsRewardedAdAvailable()) c->LoadAd(AdController::AdType::REWARDED);
}

void TestingAds::ShowRewardedAd() { ShowAtMoment(AdConstants::States::OnRewarded); }

void TestingAds::RequestRewardedInterstitialAd() {
    if (AdController* c = Controller()) c->LoadAd(AdController::AdType::REWARDED_INTERSTITIAL);
}

void TestingAds::ShowRewardedInterstitialAd() { ShowAtMoment(AdConstants::States::OnRewardedInterstitial); }

// The callback is static, so the answer can be handled even if the screen is gone by then.
void TestingAds::CheckInternet() { Network::IsAvailable(&TestingAds::InternetCallback); }

void TestingAds::InternetCallback(ConnectionResult connectionResult) {
    // Only Working counts as available; any other result gives the second line. The message
    // reaches the text element through the sink, so it shows there only if this runs on the main
    // thread while a screen is enabled.
    Log::Info(connectionResult == ConnectionResult::Working ? "========== Internet Available =========="
                                                            : "========== Internet Not Available ==========");
}

}  // namespace kit
