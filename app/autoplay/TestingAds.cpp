#include "app/autoplay/AutoplayDriver.h"

// The ad test screen, played as a developer would: wait until the ads have started and the first
// ones have loaded, then press every button in turn (each banner kind shown, hidden and
// destroyed; each full-screen format requested, then shown through its ad moment; the internet
// check) and tell what each press led to. The outcome of a press is read from the ad controller's
// events, its banner views and the screen's log, never from what the driver itself did; a press
// with no outcome ends the run as stuck, unless the screen's state says why nothing can come of
// it (the ads started offline, a switch is off). The full-screen ads and the counters before them
// are waited out or closed by HoldForAds, as anywhere else.

#include <array>
#include <map>
#include <mutex>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/remote/RemoteConfig.h"
#include "engine/services/Services.h"
#include "engine/services/ads/SimulatedAdsSdk.h"
#include "engine/services/ads/SimulatedBannerView.h"
#include "engine/ui/Button.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/TestingAds.h"
#include "app/autoplay/AutoplayHelpers.h"

namespace app {

using namespace autoplay;
using kit::AdConstants;
using kit::AdController;

namespace {

constexpr double kStartSeconds = 40;      // the internet check, the remote fetch and the SDK's start
constexpr double kFirstLoadsSeconds = 8;  // after the start: the preload's two loads
constexpr double kPressSeconds = 20;      // a press and its outcome, ads on screen not counted
constexpr double kQuietSeconds = 3;       // how long a press that cannot lead anywhere is watched

// The controller's events a press may lead to, by the names the driver tells them apart by.
const std::pair<const char*, kit::AdControllerEvent<>*> kEvents[] = {
    {"bannerLoadingFailed", &AdController::bannerLoadingFailedMethod},
    {"adaptiveBannerLoadingFailed", &AdController::adaptiveBannerLoadingFailedMethod},
    {"nativeBannerLoadingFailed", &AdController::nativeBannerLoadingFailedMethod},
    {"staticAdLoad", &AdController::staticAdLoadMethod},
    {"staticAdLoadFailed", &AdController::staticAdLoadFailedMethod},
    {"staticAdShowingFailed", &AdController::staticAdShowingFailedMethod},
    {"staticAdClosed", &AdController::staticAdClosedMethod},
    {"videoAdLoad", &AdController::videoAdLoadMethod},
    {"videoAdLoadFailed", &AdController::videoAdLoadFailedMethod},
    {"videoAdShowingFailed", &AdController::videoAdShowingFailedMethod},
    {"videoAdClosed", &AdController::videoAdClosedMethod},
    {"rewardedAdLoad", &AdController::rewardedAdLoadMethod},
    {"rewardedAdLoadFailed", &AdController::rewardedAdLoadFailedMethod},
    {"rewardedInterstitialAdLoad", &AdController::rewardedInterstitialAdLoadMethod},
    {"rewardedInterstitialAdLoadFailed", &AdController::rewardedInterstitialAdLoadFailedMethod},
    {"gaveReward", &AdController::gaveRewardMethod},
    {"cancelRewardedAd", &AdController::cancelRewardedAdMethod},
    {"noRewardedVideo", &AdController::noRewardedVideoMethod},
};

const char* PositionName(engine::ads::AdPosition p) {
    static constexpr std::array<const char*, 7> names = {"Top",        "Bottom",      "TopLeft", "TopRight",
                                                         "BottomLeft", "BottomRight", "Center"};
    const auto i = static_cast<std::size_t>(p);
    return i < names.size() ? names[i] : "?";
}

engine::ads::SimulatedAdsSdk* SimulatedAds() {
    return dynamic_cast<engine::ads::SimulatedAdsSdk*>(&engine::Services::Current().Ads());
}

std::size_t SdkCallCount() {
    const auto* sdk = SimulatedAds();
    return sdk ? sdk->Calls().Calls().size() : 0;
}

// Whether the ads SDK was asked to show an ad of `unit` since the first `from` calls of its record.
bool SdkShowedSince(std::size_t from, const std::string& call, const std::string& unit) {
    const auto* sdk = SimulatedAds();
    if (!sdk) return false;
    const auto calls = sdk->Calls().Calls();
    for (std::size_t i = from; i < calls.size(); ++i)
        if (calls[i].name == call && !calls[i].args.empty() && calls[i].args[0] == unit) return true;
    return false;
}

bool Visible(const std::shared_ptr<engine::ads::BannerView>& view) {
    const auto* simulated = dynamic_cast<const engine::ads::SimulatedBannerView*>(view.get());
    return simulated && simulated->IsVisible();
}

// A load or show of any kind still under way: a press now would be swallowed by it or wait
// behind it, so a person lets the screen settle first.
bool LoadsInFlight(const AdController& c) {
    return c.isStaticAdBeingRequested || c.isInterstitialAdBeingRequested || c.isRewardedAdBeingRequested ||
           c.isRewardedInterstitialAdBeingRequested || !c.methodstobeloaded.empty() || c.isBannerAdBeingRequested ||
           c.isAdaptiveBannerBeingRequested || c.isNativeBannerAdBeingRequested;
}

std::optional<std::string> Offline() {
    if (AdConstants::GetInternetStatus()) return std::nullopt;
    return std::string("the ads started without internet, so the controller asks nothing of the ads SDK");
}

}  // namespace

// What the kit said since the screen was first seen: the log's lines (the screen's own log
// text shows only the newest) and how often each watched controller event was raised.
struct autoplay::AdTestWatch {
    AdTestWatch() {
        sink = engine::Log::AddSink([this](const engine::Log::Line& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line.text);
        });
        for (const auto& [name, event] : kEvents) {
            std::string key = name;
            event->Add({[this, key] { ++heard[key]; }, this});
        }
    }
    ~AdTestWatch() {
        engine::Log::RemoveSink(sink);
        for (const auto& [name, event] : kEvents) event->Remove({nullptr, this});
    }
    AdTestWatch(const AdTestWatch&) = delete;
    AdTestWatch& operator=(const AdTestWatch&) = delete;

    std::size_t LineCount() const {
        std::lock_guard lock(mutex);
        return lines.size();
    }
    // The first line since `mark` that begins with `start`.
    std::optional<std::string> LineSince(std::size_t mark, const std::string& start) const {
        std::lock_guard lock(mutex);
        for (std::size_t i = mark; i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0) return lines[i];
        return std::nullopt;
    }
    int Heard(const std::string& event) const {
        auto it = heard.find(event);
        return it == heard.end() ? 0 : it->second;
    }

    // What a press started from.
    struct Mark {
        std::size_t line = 0;
        std::size_t sdkCall = 0;  // calls in the simulated ads SDK's record
        std::map<std::string, int> heard;
        std::shared_ptr<engine::ads::BannerView> view;  // the banner of the press's kind, if any
    };
    // An event raised since the mark.
    bool RaisedSince(const Mark& mark, const std::string& event) const {
        auto it = mark.heard.find(event);
        return Heard(event) > (it == mark.heard.end() ? 0 : it->second);
    }

    int sink = 0;
    mutable std::mutex mutex;          // guards `lines`: the log may be written on any thread
    std::vector<std::string> lines;
    std::map<std::string, int> heard;  // main thread: the controller raises these there
    double startedAt = -1;             // virtual seconds when the ads had started
    bool planned = false;              // every press is queued
};

namespace {

using Mark = AdTestWatch::Mark;
using Watch = AdTestWatch;

// One button of the screen: why nothing can come of pressing it now (if so), and what it led to
// once that shows.
struct AdPress {
    std::string handler;
    std::string expected;  // told when nothing came of it
    std::shared_ptr<engine::ads::BannerView> AdController::*view = nullptr;  // the banner kind it acts on
    std::function<std::optional<std::string>(const AdController&, const Mark&)> quietBecause;
    std::function<std::optional<std::string>(const AdController&, const Watch&, const Mark&)> outcome;
};

struct BannerKind {
    const char* show;
    const char* hide;
    const char* destroy;
    const char* word;  // as told
    std::shared_ptr<engine::ads::BannerView> AdController::*view;
    const char* failedEvent;
    const char* remoteSwitch;  // null: shown without one
    bool* showSwitch;
};

const BannerKind kBanners[] = {
    {"ShowBanner", "HideBanner", "DestroyBanner", "banner", &AdController::bannerView, "bannerLoadingFailed",
     "Banner_Ad_Active", &AdConstants::showBannerAd},
    {"ShowAdaptiveBanner", "HideAdaptiveBanner", "DestroyAdaptiveBanner", "adaptive banner",
     &AdController::adaptiveBannerView, "adaptiveBannerLoadingFailed", nullptr, &AdConstants::showAdaptiveBannerAd},
    {"ShowNativeBanner", "HideNativeBanner", "DestroyNativeBanner", "big banner", &AdController::nativeBannerView,
     "nativeBannerLoadingFailed", "BigBanner_Ad_Active", &AdConstants::showNativeBannerAd},
};

void AddBannerPresses(std::vector<AdPress>& presses, const BannerKind& k) {
    const std::string word = k.word;
    AdPress show{k.show, "the " + word + " on screen, or its load failure", k.view};
    show.quietBecause = [k, word](const AdController&, const Mark&) -> std::optional<std::string> {
        if (auto offline = Offline()) return offline;
        if (k.remoteSwitch && !engine::RemoteConfig::DefaultInstance().GetBool(k.remoteSwitch))
            return "the remote switch \"" + std::string(k.remoteSwitch) + "\" is off";
        if (!*k.showSwitch) return "device tiering switched the " + word + " off";
        return std::nullopt;
    };
    show.outcome = [k, word](const AdController& c, const Watch& w, const Mark& m) -> std::optional<std::string> {
        if (w.RaisedSince(m, k.failedEvent)) return "the " + word + " failed to load";
        const auto& view = c.*k.view;
        if (!Visible(view)) return std::nullopt;
        char size[64];
        std::snprintf(size, sizeof size, "%.0f x %.0f px", static_cast<double>(view->GetWidthInPixels()),
                      static_cast<double>(view->GetHeightInPixels()));
        return "the " + word + " on screen (" + size + ", " + PositionName(view->Position()) + ")";
    };
    presses.push_back(show);

    AdPress hide{k.hide, "the " + word + " hidden", k.view};
    hide.quietBecause = [word](const AdController&, const Mark& m) -> std::optional<std::string> {
        if (!m.view) return "no " + word + " to hide";
        return std::nullopt;
    };
    hide.outcome = [word](const AdController&, const Watch&, const Mark& m) -> std::optional<std::string> {
        if (m.view && !Visible(m.view)) return "the " + word + " hidden";
        return std::nullopt;
    };
    presses.push_back(hide);

    AdPress destroy{k.destroy, "the " + word + " destroyed", k.view};
    destroy.quietBecause = [word](const AdController&, const Mark& m) -> std::optional<std::string> {
        if (!m.view) return "no " + word + " to destroy";
        return std::nullopt;
    };
    destroy.outcome = [k, word](const AdController& c, const Watch&, const Mark& m) -> std::optional<std::string> {
        const auto* simulated = dynamic_cast<const engine::ads::SimulatedBannerView*>(m.view.get());
        if (m.view && !(c.*k.view) && (!simulated || simulated->IsDestroyed())) return "the " + word + " destroyed";
        return std::nullopt;
    };
    presses.push_back(destroy);
}

struct FullScreenKind {
    const char* request;
    const char* show;
    const char* word;
    const char* loaded;
    const char* loadFailed;
    const char* showFailed;  // null: judged by the reward decision
    const char* closed;
    bool* showSwitch;
    bool rewarded;
    std::string AdController::*unit;
};

const FullScreenKind kFullScreen[] = {
    {"RequestStaticAd", "ShowStaticAd", "static ad", "staticAdLoad", "staticAdLoadFailed", "staticAdShowingFailed",
     "staticAdClosed", &AdConstants::showStaticAd, false, &AdController::ANDROID_Static},
    {"RequestInterstitilAd", "ShowInterstitilAd", "interstitial", "videoAdLoad", "videoAdLoadFailed",
     "videoAdShowingFailed", "videoAdClosed", &AdConstants::showInterstitialAd, false, &AdController::ANDROID_Interstitial},
    {"RequestRewardedAd", "ShowRewardedAd", "rewarded ad", "rewardedAdLoad", "rewardedAdLoadFailed", nullptr, nullptr,
     &AdConstants::showRewardedAd, true, &AdController::ANDROID_Rewarded},
    {"RequestRewardedInterstitialAd", "ShowRewardedInterstitialAd", "rewarded interstitial",
     "rewardedInterstitialAdLoad", "rewardedInterstitialAdLoadFailed", nullptr, nullptr,
     &AdConstants::showRewardedInterstitialAd, true, &AdController::ANDROID_Rewarded_Interstitial},
};

std::optional<std::string> LoadResult(const FullScreenKind& k, const Watch& w, const Mark& m) {
    if (w.RaisedSince(m, k.loaded)) return std::string("the ") + k.word + " loaded";
    if (w.RaisedSince(m, k.loadFailed)) return std::string("the ") + k.word + " failed to load";
    return std::nullopt;
}

void AddFullScreenPresses(std::vector<AdPress>& presses, const FullScreenKind& k) {
    const std::string word = k.word;
    AdPress request{k.request, "the " + word + "'s load result"};
    request.quietBecause = [k, word](const AdController& c, const Mark&) -> std::optional<std::string> {
        if (auto offline = Offline()) return offline;
        if (!*k.showSwitch) return "device tiering switched the " + word + " off";
        if (std::string_view(k.request) == "RequestRewardedAd" && c.IsRewardedAdAvailable())
            return "a rewarded ad is ready already";
        return std::nullopt;
    };
    request.outcome = [k](const AdController&, const Watch& w, const Mark& m) { return LoadResult(k, w, m); };
    presses.push_back(request);

    AdPress show{k.show, k.rewarded ? "the reward decision, or the no-rewarded-ad notice"
                                    : "the " + word + " shown and closed, or a new one asked for"};
    show.quietBecause = [k](const AdController& c, const Mark&) -> std::optional<std::string> {
        // Offline too a rewarded moment ends in the reward decision or the no-rewarded-ad notice.
        if (k.rewarded) return std::nullopt;
        if (auto offline = Offline()) return offline;
        if (!c.canShowAds) return std::string("the controller may not show full-screen ads on this device");
        return std::nullopt;
    };
    show.outcome = [k, word](const AdController& c, const Watch& w, const Mark& m) -> std::optional<std::string> {
        if (k.rewarded) {
            if (w.RaisedSince(m, "gaveReward")) return std::string("an ad shown and the reward given");
            if (w.RaisedSince(m, "cancelRewardedAd")) return std::string("an ad shown and closed without the reward");
            if (w.RaisedSince(m, "noRewardedVideo")) return std::string("no rewarded ad to show: the no-reward notice");
            return std::nullopt;
        }
        // A cross-promotion dialog stands in for an ad that is not ready and raises its closed event.
        if (w.RaisedSince(m, k.closed))
            return SdkShowedSince(m.sdkCall, "InterstitialAd.Show", c.*k.unit)
                       ? "the " + word + " shown and closed"
                       : "no " + word + " ready: a cross-promotion shown in its place and closed";
        if (w.RaisedSince(m, k.showFailed)) return "the " + word + " failed to show";
        // None was ready: the controller asks for a new one instead.
        if (auto loaded = LoadResult(k, w, m)) return "no " + word + " ready; a new one was asked for: " + *loaded;
        return std::nullopt;
    };
    presses.push_back(show);
}

std::vector<AdPress> Presses() {
    std::vector<AdPress> presses;
    for (const BannerKind& k : kBanners) AddBannerPresses(presses, k);
    for (const FullScreenKind& k : kFullScreen) AddFullScreenPresses(presses, k);
    AdPress check{"CheckInternet", "the internet check's line in the log"};
    check.quietBecause = [](const AdController&, const Mark&) { return std::optional<std::string>(); };
    check.outcome = [](const AdController&, const Watch& w, const Mark& m) -> std::optional<std::string> {
        auto line = w.LineSince(m.line, "========== Internet ");
        if (!line) return std::nullopt;
        // The screen's line tells only whether a new check found the internet: once it is known to
        // work no check runs, and the line says "Not Available" all the same.
        const bool noNewCheck = line->find("Not Available") != std::string::npos && AdConstants::GetInternetStatus();
        return "the log line \"" + *line + "\"" + (noNewCheck ? " (no new check ran: the internet is known to work)" : "");
    };
    presses.push_back(check);
    return presses;
}

// The screen's button for a handler (the ad controller's own panels have buttons too).
engine::GameObject* ButtonFor(const std::string& handler) {
    auto* screen = engine::FindObjectOfType<kit::TestingAds>(true);
    if (!screen) return nullptr;
    for (engine::Button* b : screen->GetGameObject().GetComponentsInChildren<engine::Button>(true))
        if (BindsOp(b->onClick, handler)) return &b->GetGameObject();
    return nullptr;
}

}  // namespace

bool AutoplayDriver::PlanTestingAds() {
    if (!engine::FindObjectOfType<kit::TestingAds>(true)) return false;
    if (!adTest) adTest = std::make_shared<AdTestWatch>();
    if (adTest->planned) {
        Finish("every button of the ad test screen pressed, finished after " + Seconds(now));
        return true;
    }
    adTest->planned = true;
    planKey.clear();
    const std::shared_ptr<AdTestWatch> watch = adTest;

    Action start;
    start.what = "wait for the ads to start";
    start.timeout = kStartSeconds;
    start.update = [this, watch](Action& self) {
        const AdController* c = AdController::instance.Get();
        self.note = c ? "the ads did not start" : "the screen has no ad controller";
        if (!c || !AdController::isInitialized) return Status::Running;
        // The SDK road ends when the SDK reports its start; the offline road at once.
        if (AdConstants::GetInternetStatus() && !AdController::_isInitialized) return Status::Running;
        watch->startedAt = now;
        Say(AdConstants::GetInternetStatus() ? "the ads started with the ads SDK"
                                             : "the ads started offline: presses that need the ads SDK lead nowhere");
        return Status::Done;
    };
    Push(std::move(start));

    Action firstLoads;
    firstLoads.what = "wait for the first ads to load";
    firstLoads.timeout = kFirstLoadsSeconds + kPressSeconds;
    // Told only where there is something to wait for: offline nothing loads.
    firstLoads.quiet = true;
    firstLoads.update = [this, watch, told = false](Action& self) mutable {
        const AdController* c = AdController::instance.Get();
        if (!c) {
            self.note = "the ad controller is gone";
            return Status::Failed;
        }
        self.note = "the ads kept loading";
        if (!AdConstants::GetInternetStatus()) return Status::Done;
        if (!told) Say(self.what);
        told = true;
        const bool preloaded = c->isInterstitialLoaded && c->isStaticAdLoaded;
        if (LoadsInFlight(*c) || (!preloaded && now - watch->startedAt < kFirstLoadsSeconds)) return Status::Running;
        return Status::Done;
    };
    Push(std::move(firstLoads));

    for (const AdPress& press : Presses()) {
        enum class Phase { Settle, Tap, Await };
        struct State {
            Phase phase = Phase::Settle;
            Tap tap;
            Mark mark;
            std::optional<std::string> quiet;
            double pressedAt = 0;
        };
        Action a;
        a.what = "press " + press.handler;
        a.timeout = kPressSeconds;
        auto state = std::make_shared<State>();
        a.update = [this, press, state, watch](Action& self) {
            const AdController* c = AdController::instance.Get();
            if (!c) {
                self.note = "the ad controller is gone";
                return Status::Failed;
            }
            State& s = *state;
            if (s.phase == Phase::Settle) {
                self.note = "the ads kept loading, so the button was never pressed";
                if (LoadsInFlight(*c)) return Status::Running;
                s.mark.line = watch->LineCount();
                s.mark.sdkCall = SdkCallCount();
                s.mark.heard = watch->heard;
                if (press.view) s.mark.view = c->*press.view;
                s.quiet = press.quietBecause(*c, s.mark);
                s.phase = Phase::Tap;
            }
            if (s.phase == Phase::Tap) {
                engine::GameObject* button = ButtonFor(press.handler);
                self.note = button ? "the button is not shown, or something covers it"
                                   : "the screen has no button for " + press.handler;
                if (TapObject(s.tap, button) != Status::Done) return Status::Running;
                s.pressedAt = now;
                s.phase = Phase::Await;
            }
            if (auto led = press.outcome(*c, *watch, s.mark)) {
                Say(press.handler + " led to: " + *led);
                return Status::Done;
            }
            if (s.quiet && now - s.pressedAt >= kQuietSeconds) {
                Say(press.handler + " led to nothing: " + *s.quiet);
                return Status::Done;
            }
            self.note = "it led to nothing (expected " + press.expected + ")";
            return Status::Running;
        };
        Push(std::move(a));
    }
    return true;
}

}  // namespace app
