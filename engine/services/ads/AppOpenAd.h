/*
 * Binds the app open format to the shared full-screen ad base and presents without a reward
 * callback.
 */
#pragma once
#include "engine/services/ads/FullScreenAd.h"

namespace engine::ads {

class AppOpenAd : public FullScreenAd {
public:
    void Show() { Present(nullptr); }

protected:
    explicit AppOpenAd(std::string adUnitId) : FullScreenAd(AdFormat::AppOpen, std::move(adUnitId)) {}
};

}  // namespace engine::ads
