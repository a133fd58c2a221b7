/*
 * Runs a banner as a chain of scheduled callbacks: a load leads to a delivery, a delivery to an
 * impression if the view is visible, and a positive refresh interval to the next delivery. The
 * mutex guards the view's state and is released before events are raised, so a handler may call
 * back into the view. Each LoadAd raises a generation number, which makes callbacks of earlier
 * loads stop. Queued callbacks hold the view by shared pointer, so a shared pointer must own it,
 * and Destroy ends the chain.
 */
#include "engine/services/ads/SimulatedBannerView.h"

#include <algorithm>
#include <cmath>

namespace engine::ads {

SimulatedBannerView::SimulatedBannerView(std::shared_ptr<AdsSimulation> core, std::string adUnitId, AdSize size,
                                         AdPosition position)
    : BannerView(std::move(adUnitId), size, position), core(std::move(core)) {}

void SimulatedBannerView::LoadAd(const AdRequest&) {
    core->Calls().Record("BannerView.LoadAd", {AdUnitId()});
    int current;
    {
        std::lock_guard lock(mutex);
        if (destroyed) return;
        // With two loads in a row, numbered n and n + 1, the first delivery finds n + 1 here and
        // returns without raising an event.
        current = ++generation;
    }
    auto outcome = core->DecideLoad(AdFormat::Banner, AdUnitId());
    core->Scheduler().Schedule(outcome.latency,
                               [self = shared_from_this(), current, outcome] { self->Deliver(current, outcome); });
}

// The caller holds the mutex. Sizes are worked out in units of 1/160 inch and then scaled to
// pixels: 1080 by 1920 pixels at 320 dpi has density 2 and measures 540 by 960 units, so a smart
// banner is 540 by 90 units, or 1080 by 180 pixels.
void SimulatedBannerView::ComputeSize() {
    const auto screen = core->Config().screen;
    const float density = screen.dpi / 160.0f;
    const float screenWidthDp = static_cast<float>(screen.widthPixels) / density;
    const float screenHeightDp = static_cast<float>(screen.heightPixels) / density;
    const AdSize& size = Size();
    float widthDp = size.width == AdSize::FullWidth ? screenWidthDp : static_cast<float>(size.width);
    float heightDp = static_cast<float>(size.height);
    if (size.type == AdSize::Type::SmartBanner) {
        widthDp = screenWidthDp;
        heightDp = screenHeightDp <= 400 ? 32.0f : screenHeightDp <= 720 ? 50.0f : 90.0f;
    } else if (size.type == AdSize::Type::AnchoredAdaptive) {
        // 15 percent of the screen height, kept within 50 to 90: a height of 400 gives 60, 320
        // gives 48 and is raised to 50, 960 gives 144 and is cut to 90.
        heightDp = std::clamp(std::round(screenHeightDp * 0.15f), 50.0f, 90.0f);
    }
    widthPixels = std::round(widthDp * density);
    heightPixels = std::round(heightDp * density);
}

void SimulatedBannerView::Deliver(int loadGeneration, AdsSimulation::LoadOutcome outcome) {
    const auto f = core->FormatConfig(AdFormat::Banner);
    bool visible;
    {
        std::lock_guard lock(mutex);
        if (destroyed || loadGeneration != generation) return;
        // A failure leaves these fields alone, so an ad loaded earlier stays on display when its
        // refresh fails.
        if (!outcome.error) {
            response = outcome.fill == AdsSimulation::Fill::NoResponseInfo ? nullptr : core->NewResponse(AdFormat::Banner);
            paid = core->DrawPaid(AdFormat::Banner);
            // Draws lie in [0, 1), so a rate of 0 never clicks and a rate of 1 always does.
            // Drawing at delivery keeps the stream's order independent of when the banner is
            // shown.
            clickDrawn = core->Draw(AdFormat::Banner) < f.clickRate;
            loaded = true;
            // Each delivered ad, refreshed ones included, gets its own impression and paid event.
            impressionDone = false;
            ComputeSize();
        }
        visible = loaded && !hidden;
    }
    // Returning here schedules no refresh, so after a failure the next delivery needs a new
    // LoadAd.
    if (outcome.error) {
        onBannerAdLoadFailed.Raise(*outcome.error);
        return;
    }
    onBannerAdLoaded.Raise();
    // A handler of the loaded event may have hidden or destroyed the view meanwhile; Impression
    // checks again under the lock.
    if (visible) Impression();
    if (f.refreshSeconds > 0)
        core->Scheduler().Schedule(f.refreshSeconds,
                                   [self = shared_from_this(), loadGeneration] { self->Refresh(loadGeneration); });
}

void SimulatedBannerView::Impression() {
    PaidValue value;
    bool click;
    {
        std::lock_guard lock(mutex);
        // Test and flag share one lock, so a delivery and a queued Show cannot both count the same
        // ad.
        if (impressionDone || destroyed || hidden || !loaded) return;
        impressionDone = true;
        value = paid;
        click = clickDrawn;
    }
    onAdImpressionRecorded.Raise();
    // Logged before the event, so the record exists by the time a handler reads the log.
    RecordPaid(core->Calls(), AdFormat::Banner, AdUnitId(), value);
    onAdPaid.Raise(value);
    if (!click) return;
    const auto f = core->FormatConfig(AdFormat::Banner);
    // The settings are captured by value: a later configuration change does not alter a click
    // already scheduled.
    core->Scheduler().Schedule(f.clickAfterSeconds, [self = shared_from_this(), f] {
        if (self->IsDestroyed()) return;
        self->onAdClicked.Raise();
        self->onAdFullScreenContentOpened.Raise();
        // The landing page stays up for the display time, then the user comes back.
        self->core->Scheduler().Schedule(std::max(0.0, f.displaySeconds), [self] {
            if (!self->IsDestroyed()) self->onAdFullScreenContentClosed.Raise();
        });
    });
}

void SimulatedBannerView::Refresh(int loadGeneration) {
    const auto f = core->FormatConfig(AdFormat::Banner);
    bool wait;
    {
        std::lock_guard lock(mutex);
        if (destroyed || loadGeneration != generation) return;
        wait = hidden;  // a hidden banner does not refresh until shown again
    }
    if (wait) {
        // Checks again after another full interval, without drawing an outcome or logging a
        // refresh while hidden.
        core->Scheduler().Schedule(f.refreshSeconds,
                                   [self = shared_from_this(), loadGeneration] { self->Refresh(loadGeneration); });
        return;
    }
    core->Calls().Record("BannerView.Refresh", {AdUnitId()});
    auto outcome = core->DecideLoad(AdFormat::Banner, AdUnitId());
    // Keeps the load's generation, so a LoadAd made during this latency makes Deliver discard the
    // refreshed ad.
    core->Scheduler().Schedule(outcome.latency, [self = shared_from_this(), loadGeneration, outcome] {
        self->Deliver(loadGeneration, outcome);
    });
}

void SimulatedBannerView::Show() {
    core->Calls().Record("BannerView.Show", {AdUnitId()});
    bool pending;
    {
        std::lock_guard lock(mutex);
        hidden = false;
        // True for an ad that loaded while hidden. Hiding and showing an ad already counted earns
        // nothing more.
        pending = loaded && !impressionDone && !destroyed;
    }
    // Queued even with no delay, so the events come from the scheduler and not from inside the
    // caller's Show.
    if (pending) core->Scheduler().Schedule(0, [self = shared_from_this()] { self->Impression(); });
}

void SimulatedBannerView::Hide() {
    core->Calls().Record("BannerView.Hide", {AdUnitId()});
    std::lock_guard lock(mutex);
    hidden = true;
}

void SimulatedBannerView::Destroy() {
    core->Calls().Record("BannerView.Destroy", {AdUnitId()});
    std::lock_guard lock(mutex);
    // Nothing is unqueued: pending callbacks find this flag and stop. Size and response stay
    // readable.
    destroyed = true;
}

float SimulatedBannerView::GetWidthInPixels() const {
    std::lock_guard lock(mutex);
    return widthPixels;
}

float SimulatedBannerView::GetHeightInPixels() const {
    std::lock_guard lock(mutex);
    return heightPixels;
}

std::shared_ptr<const AdResponseInfo> SimulatedBannerView::GetResponseInfo() const {
    std::lock_guard lock(mutex);
    return response;
}

bool SimulatedBannerView::IsLoaded() const {
    std::lock_guard lock(mutex);
    return loaded;
}

bool SimulatedBannerView::IsVisible() const {
    std::lock_guard lock(mutex);
    return loaded && !hidden && !destroyed;
}

bool SimulatedBannerView::IsDestroyed() const {
    std::lock_guard lock(mutex);
    return destroyed;
}

std::optional<BannerOnScreen> SimulatedBannerView::OnScreen() const {
    std::lock_guard lock(mutex);
    // Tested and copied under one lock, so the result describes a single moment; IsVisible would
    // take the same mutex again.
    if (!loaded || hidden || destroyed) return std::nullopt;
    return BannerOnScreen{AdUnitId(), Size(), Position(), widthPixels, heightPixels,
                          response ? response->mediationAdapterClassName : std::string()};
}

}  // namespace engine::ads
