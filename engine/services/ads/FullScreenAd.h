#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/services/ServiceEvent.h"
#include "engine/services/ads/AdError.h"
#include "engine/services/ads/AdFormat.h"
#include "engine/services/ads/AdResponseInfo.h"
#include "engine/services/ads/PaidValue.h"
#include "engine/services/ads/Reward.h"

namespace engine::ads {

// A loaded full-screen ad (interstitial, rewarded, rewarded interstitial, app open). It can be
// shown once; its events come on the SDK's delivery thread (or from its Pump). A show that
// cannot happen (shown before, destroyed, expired, another ad on screen) raises
// onAdFullScreenContentFailed.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    AdFormat Format() const { return format; }
    const std::string& AdUnitId() const { return adUnitId; }
    // Loaded, not shown yet, not destroyed and not expired.
    virtual bool CanShowAd() const = 0;
    // Releases the ad: it cannot be shown, and raises no more events but the failure of a later
    // Show.
    virtual void Destroy() = 0;
    // nullptr when the SDK has no response information for the ad.
    virtual std::shared_ptr<const AdResponseInfo> GetResponseInfo() const = 0;

    ServiceEvent<PaidValue> onAdPaid;
    ServiceEvent<> onAdImpressionRecorded;
    ServiceEvent<> onAdClicked;
    ServiceEvent<> onAdFullScreenContentOpened;
    ServiceEvent<> onAdFullScreenContentClosed;
    ServiceEvent<AdError> onAdFullScreenContentFailed;

protected:
    FullScreenAd(AdFormat format, std::string adUnitId) : format(format), adUnitId(std::move(adUnitId)) {}
    // Shows the ad; onReward (empty for the formats without reward) gets the reward if earned.
    virtual void Present(std::function<void(const Reward&)> onReward) = 0;

private:
    AdFormat format;
    std::string adUnitId;
};

}  // namespace engine::ads
