#pragma once
#include <memory>
#include <string>

#include "engine/services/ServiceEvent.h"
#include "engine/services/ads/AdError.h"
#include "engine/services/ads/AdPosition.h"
#include "engine/services/ads/AdRequest.h"
#include "engine/services/ads/AdResponseInfo.h"
#include "engine/services/ads/AdSize.h"
#include "engine/services/ads/PaidValue.h"

namespace engine::ads {

// A banner on the screen. A view displays itself once its ad has loaded, unless hidden; Hide
// keeps the loaded ad for a later Show. Events come on the SDK's delivery thread (or from its
// Pump).
class BannerView {
public:
    virtual ~BannerView() = default;
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    const std::string& AdUnitId() const { return adUnitId; }
    const AdSize& Size() const { return size; }
    AdPosition Position() const { return position; }

    // Loads an ad into the view (a later load replaces one still pending).
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Removes the view: no more events, loads are ignored.
    virtual void Destroy() = 0;
    // The displayed ad's size in screen pixels; 0 until an ad has loaded.
    virtual float GetWidthInPixels() const = 0;
    virtual float GetHeightInPixels() const = 0;
    // nullptr until an ad has loaded.
    virtual std::shared_ptr<const AdResponseInfo> GetResponseInfo() const = 0;

    ServiceEvent<> onBannerAdLoaded;
    ServiceEvent<AdError> onBannerAdLoadFailed;
    ServiceEvent<PaidValue> onAdPaid;
    ServiceEvent<> onAdImpressionRecorded;
    ServiceEvent<> onAdClicked;
    ServiceEvent<> onAdFullScreenContentOpened;
    ServiceEvent<> onAdFullScreenContentClosed;

protected:
    BannerView(std::string adUnitId, AdSize size, AdPosition position)
        : adUnitId(std::move(adUnitId)), size(size), position(position) {}

private:
    std::string adUnitId;
    AdSize size;
    AdPosition position;
};

}  // namespace engine::ads
