#pragma once
#include <memory>
#include <mutex>
#include <optional>

#include "engine/services/ads/AdsSimulation.h"
#include "engine/services/ads/BannerOnScreen.h"
#include "engine/services/ads/BannerView.h"

namespace engine::ads {

// A banner view of the simulated SDK. A loaded ad shows at once unless the view is hidden; the
// first time a loaded ad is on screen it records an impression and its paid event. With a
// refresh time the view loads a new ad that often while shown.
class SimulatedBannerView final : public BannerView, public std::enable_shared_from_this<SimulatedBannerView> {
public:
    SimulatedBannerView(std::shared_ptr<AdsSimulation> core, std::string adUnitId, AdSize size, AdPosition position);

    void LoadAd(const AdRequest& request) override;
    void Show() override;
    void Hide() override;
    void Destroy() override;
    float GetWidthInPixels() const override;
    float GetHeightInPixels() const override;
    std::shared_ptr<const AdResponseInfo> GetResponseInfo() const override;

    bool IsLoaded() const;
    bool IsVisible() const;  // loaded, not hidden, not destroyed
    bool IsDestroyed() const;
    // What the screen shows of this view now; nothing while it is not visible.
    std::optional<BannerOnScreen> OnScreen() const;

private:
    void Deliver(int generation, AdsSimulation::LoadOutcome outcome);
    void Impression();
    void Refresh(int generation);
    void ComputeSize();

    std::shared_ptr<AdsSimulation> core;
    mutable std::mutex mutex;
    int generation = 0;  // the current load; results of older ones are dropped
    bool loaded = false;
    bool hidden = false;
    bool destroyed = false;
    bool impressionDone = false;
    bool clickDrawn = false;
    float widthPixels = 0;
    float heightPixels = 0;
    std::shared_ptr<const AdResponseInfo> response;
    PaidValue paid;
};

}  // namespace engine::ads
