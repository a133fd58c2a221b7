/*
 * Binds the interstitial format to the shared full-screen ad base; showing passes an empty reward
 * callback.
 */
#pragma once
#include "engine/services/ads/FullScreenAd.h"

namespace engine::ads {

class InterstitialAd : public FullScreenAd {
public:
    void Show() { Present(nullptr); }

protected:
    explicit InterstitialAd(std::string adUnitId) : FullScreenAd(AdFormat::Interstitial, std::move(adUnitId)) {}
};

}  // namespace engine::ads
