#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/services/ads/AdError.h"
#include "engine/services/ads/AdPosition.h"
#include "engine/services/ads/AdRequest.h"
#include "engine/services/ads/AdSize.h"
#include "engine/services/ads/AppOpenAd.h"
#include "engine/services/ads/BannerView.h"
#include "engine/services/ads/InitializationStatus.h"
#include "engine/services/ads/InterstitialAd.h"
#include "engine/services/ads/MediationAdapters.h"
#include "engine/services/ads/RequestConfiguration.h"
#include "engine/services/ads/RewardedAd.h"
#include "engine/services/ads/RewardedInterstitialAd.h"

namespace engine::ads {

// A load's result: an ad and no error, or no ad and the error.
template <class Ad>
using LoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

// The mobile ads SDK with mediation. Every callback comes later, never inside the call that
// caused it, on the SDK's delivery thread (which need not be the main thread). The calls are
// safe from any thread, the delivery thread included.
class AdsSdk {
public:
    virtual ~AdsSdk() = default;

    // onComplete receives each adapter's state once the SDK is ready.
    virtual void Initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
    virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
    virtual RequestConfiguration GetRequestConfiguration() const = 0;
    virtual MediationAdapters& Adapters() = 0;

    virtual std::shared_ptr<BannerView> CreateBannerView(std::string_view adUnitId, const AdSize& size,
                                                         AdPosition position) = 0;
    virtual void LoadInterstitialAd(std::string_view adUnitId, const AdRequest& request,
                                    LoadCallback<InterstitialAd> done) = 0;
    virtual void LoadRewardedAd(std::string_view adUnitId, const AdRequest& request, LoadCallback<RewardedAd> done) = 0;
    virtual void LoadRewardedInterstitialAd(std::string_view adUnitId, const AdRequest& request,
                                            LoadCallback<RewardedInterstitialAd> done) = 0;
    virtual void LoadAppOpenAd(std::string_view adUnitId, const AdRequest& request, LoadCallback<AppOpenAd> done) = 0;
};

}  // namespace engine::ads
