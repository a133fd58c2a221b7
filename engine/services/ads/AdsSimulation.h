#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "engine/services/CallLog.h"
#include "engine/services/CallbackScheduler.h"
#include "engine/services/ads/AdError.h"
#include "engine/services/ads/AdsSdkConfig.h"
#include "engine/services/ads/FullScreenAd.h"
#include "engine/services/ads/RequestConfiguration.h"
#include "engine/services/ads/SimulatedAdState.h"

namespace engine::ads {

// Records a paid event as "<Class>.Paid" (unit id, value in micro-units, currency, precision), so
// that what the SDK reported can be summed against what its caller stored.
void RecordPaid(CallLog& calls, AdFormat format, std::string_view adUnitId, const PaidValue& value);

// The shared core of the simulated ads SDK: configuration, the seeded draws (one stream per
// format, so one format's calls never change another's outcomes), the delivery scheduler, the
// call log and the full-screen ad on screen. The ad objects hold it; SimulatedAdsSdk shuts it
// down. Safe from any thread.
class AdsSimulation {
public:
    struct ShownAd {
        AdFormat format;
        std::string adUnitId;
        std::string adapter;
        double secondsOnScreen;
    };
    // How a load that fills comes back.
    enum class Fill {
        Ad,              // an ad with its response information
        Empty,           // neither an ad nor an error
        AdWithError,     // an ad, and an error beside it
        NoResponseInfo,  // an ad without response information
    };
    struct LoadOutcome {
        std::optional<AdError> error;  // nothing: the load fills
        Fill fill = Fill::Ad;
        double latency = 0;
    };

    AdsSimulation(AdsSdkConfig config, DeliveryMode mode);
    // Stops delivery: queued callbacks are dropped and later ones never scheduled.
    void Shutdown();

    CallbackScheduler& Scheduler() { return scheduler; }
    CallLog& Calls() { return calls; }
    const CallLog& Calls() const { return calls; }

    AdsSdkConfig Config() const;
    AdsSdkConfig::Format FormatConfig(AdFormat format) const;
    void SetFormatConfig(AdFormat format, AdsSdkConfig::Format value);
    void SetScreen(int widthPixels, int heightPixels, float dpi);
    void SetNetworkCheck(std::function<bool()> isOnline);
    void SetRequestConfiguration(const RequestConfiguration& configuration);
    RequestConfiguration GetRequestConfiguration() const;
    void MarkInitialized() { initialized.store(true); }
    bool IsInitialized() const { return initialized.load(); }

    // Decided now, on the caller's thread: the draws of a load are taken in call order.
    LoadOutcome DecideLoad(AdFormat format, std::string_view adUnitId);
    // A freshly filled ad's state (response, paid value, expiry from now).
    std::shared_ptr<SimulatedAdState> NewAdState(AdFormat format, std::string adUnitId, bool withResponse = true);
    std::shared_ptr<const AdResponseInfo> NewResponse(AdFormat format);
    PaidValue DrawPaid(AdFormat format);
    // A uniform draw in [0, 1) from the format's stream.
    double Draw(AdFormat format);

    bool CanShow(const SimulatedAdState& state) const;
    void Show(std::shared_ptr<FullScreenAd> ad, std::shared_ptr<SimulatedAdState> state,
              std::function<void(const Reward&)> onReward);
    void Destroy(SimulatedAdState& state);

    std::optional<ShownAd> AdOnScreen() const;
    bool CloseAdOnScreen();
    bool ClickAdOnScreen();

private:
    struct Presentation {
        std::shared_ptr<FullScreenAd> ad;
        std::shared_ptr<SimulatedAdState> state;
        std::function<void(const Reward&)> onReward;
        double rewardAfter = 0;
        bool opened = false;
        bool closed = false;
        bool rewardCancelled = false;
        double openedAt = 0;
    };
    void Open(const std::shared_ptr<Presentation>& p, bool click, bool reward);
    void Close(const std::shared_ptr<Presentation>& p);
    bool Live(const Presentation& p) const;

    mutable std::mutex mutex;
    AdsSdkConfig config;
    std::array<std::mt19937_64, AdFormatCount> streams;
    std::uint64_t responses = 0;
    std::array<std::uint64_t, AdFormatCount> fills{};
    std::function<bool()> isOnline;
    RequestConfiguration requestConfiguration;
    std::shared_ptr<Presentation> onScreen;
    std::atomic<bool> initialized{false};
    CallLog calls;
    CallbackScheduler scheduler;  // last: stopped and destroyed first
};

}  // namespace engine::ads
