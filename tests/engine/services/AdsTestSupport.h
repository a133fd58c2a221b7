/*
 * Gives the ad tests a configuration with predictable outcomes and a recorder that turns ad
 * callbacks into an ordered list of strings. A test builds a simulated SDK from the configuration,
 * attaches the recorder to an ad or banner before loading or showing it, and then compares the
 * recorded text with a literal list. The recorder's mutex covers both writing and reading, and
 * readers receive copies.
 */
#pragma once
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/ads/SimulatedAdsSdk.h"

namespace servicestest {

using namespace engine::ads;

// Short times, fixed paid values and named adapters: outcomes a test can spell out.
inline AdsSdkConfig TestAdsConfig() {
    AdsSdkConfig c = AdsSdkConfig::Default();
    c.seed = 42;
    c.initializeLatencySeconds = 0.1;
    for (auto& f : c.formats) {
        // The banner tests pump exactly 0.2 to reach the load callback, so a longer latency here
        // would leave them without their "loaded" event.
        f.loadLatencySeconds = 0.2;
        f.showLatencySeconds = 0.01;
        f.displaySeconds = 1.0;
        f.expirySeconds = 100;
        f.paid = AdsSdkConfig::Paid{4000, 4000, "USD", PaidPrecision::Precise};
        f.adapters = {"engine.ads.mediation.Network2Adapter"};
        f.reward = AdsSdkConfig::RewardItem{"Coins", 10, 0.5, 1};
    }
    return c;
}

// What an ad object raised, in order, as text; safe to fill from the SDK's thread.
class EventRecorder {
public:
    void Add(std::string event) {
        std::lock_guard lock(mutex);
        // Both vectors grow under one lock, so entry i of the threads belongs to entry i of the
        // events.
        events.push_back(std::move(event));
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> Events() const {
        std::lock_guard lock(mutex);
        return events;
    }
    std::vector<std::thread::id> Threads() const {
        std::lock_guard lock(mutex);
        return threads;
    }

    void Attach(FullScreenAd& ad) {
        // The handlers capture this recorder by pointer, so it has to outlive every event the ad
        // can still raise.
        ad.onAdPaid.Add([this](const PaidValue& v) {
            Add("paid " + std::to_string(v.valueMicros) + " " + v.currencyCode + " " +
                std::string(PaidPrecisionName(v.precision)));
        });
        ad.onAdImpressionRecorded.Add([this] { Add("impression"); });
        ad.onAdClicked.Add([this] { Add("clicked"); });
        ad.onAdFullScreenContentOpened.Add([this] { Add("opened"); });
        ad.onAdFullScreenContentClosed.Add([this] { Add("closed"); });
        ad.onAdFullScreenContentFailed.Add([this](const AdError& e) { Add("failed " + std::to_string(e.code)); });
    }
    void Attach(BannerView& view) {
        view.onBannerAdLoaded.Add([this] { Add("loaded"); });
        view.onBannerAdLoadFailed.Add([this](const AdError& e) { Add("load failed " + std::to_string(e.code)); });
        // Banner payments record the amount alone, as in "paid 4000", without the currency and
        // precision written for full-screen ads.
        view.onAdPaid.Add([this](const PaidValue& v) { Add("paid " + std::to_string(v.valueMicros)); });
        view.onAdImpressionRecorded.Add([this] { Add("impression"); });
        view.onAdClicked.Add([this] { Add("clicked"); });
        view.onAdFullScreenContentOpened.Add([this] { Add("opened"); });
        view.onAdFullScreenContentClosed.Add([this] { Add("closed"); });
    }

private:
    mutable std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
};

}  // namespace servicestest
