/*
 * Decides what happens to simulated ads and plays out full-screen shows over time. Random draws
 * come from one seeded stream per format, so the same seed and calls repeat the same outcomes and
 * one format's activity does not shift another's. A show runs from Show through Open to Close as
 * tasks on the scheduler, with a shared Presentation carrying its state and onScreen marking the
 * single full-screen slot. The mutex guards the config, streams, counters and presentation state;
 * events, the reward callback and the network check run without it, so handlers can call back in.
 */
#include "engine/services/ads/AdsSimulation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine::ads {
namespace {
// A uniform double in [0, 1) from the top 53 bits, the same on every platform.
double Unit(std::mt19937_64& stream) { return static_cast<double>(stream() >> 11) * 0x1.0p-53; }

// Joins class and method as the call log writes them, such as "InterstitialAd.Show".
std::string Method(AdFormat format, std::string_view method) {
    return std::string(AdFormatClass(format)) + "." + std::string(method);
}
}  // namespace

void RecordPaid(CallLog& calls, AdFormat format, std::string_view adUnitId, const PaidValue& value) {
    calls.Record(Method(format, "Paid"), {std::string(adUnitId), std::to_string(value.valueMicros), value.currencyCode,
                                          std::string(PaidPrecisionName(value.precision))});
}

AdsSimulation::AdsSimulation(AdsSdkConfig configValue, DeliveryMode mode)
    : config(std::move(configValue)), scheduler(mode, "ads SDK") {
    // Each stream gets its own seed: with a config seed of 0 they are 1, 2, 3 and so on. The
    // multiplication is unsigned and may wrap, which is well defined.
    for (std::size_t i = 0; i < streams.size(); ++i) streams[i].seed(config.seed * 0x9E3779B97F4A7C15ull + i + 1);
}

// The scheduler is stopped before the mutex is taken, since its tasks lock that mutex themselves.
// dropped is declared before the lock, so the presentation, and perhaps the last reference to its
// ad, is released only after unlocking.
void AdsSimulation::Shutdown() {
    scheduler.Stop();
    std::shared_ptr<Presentation> dropped;
    std::lock_guard lock(mutex);
    dropped.swap(onScreen);
}

AdsSdkConfig AdsSimulation::Config() const {
    std::lock_guard lock(mutex);
    return config;
}

// Returns a copy, so callers can use it without the lock while SetFormatConfig changes the
// original.
AdsSdkConfig::Format AdsSimulation::FormatConfig(AdFormat format) const {
    std::lock_guard lock(mutex);
    return config.Of(format);
}

// Affects later decisions only: ads that already exist keep the paid value, reward and expiry
// fixed in NewAdState.
void AdsSimulation::SetFormatConfig(AdFormat format, AdsSdkConfig::Format value) {
    std::lock_guard lock(mutex);
    config.Of(format) = std::move(value);
}

void AdsSimulation::SetScreen(int widthPixels, int heightPixels, float dpi) {
    std::lock_guard lock(mutex);
    config.screen = AdsSdkConfig::Screen{widthPixels, heightPixels, dpi};
}

void AdsSimulation::SetNetworkCheck(std::function<bool()> check) {
    std::lock_guard lock(mutex);
    isOnline = std::move(check);
}

void AdsSimulation::SetRequestConfiguration(const RequestConfiguration& configuration) {
    std::lock_guard lock(mutex);
    requestConfiguration = configuration;
}

RequestConfiguration AdsSimulation::GetRequestConfiguration() const {
    std::lock_guard lock(mutex);
    return requestConfiguration;
}

// Advances the format's stream by one, so an added or removed call changes all later outcomes of
// that format for a given seed.
double AdsSimulation::Draw(AdFormat format) {
    std::lock_guard lock(mutex);
    return Unit(streams[static_cast<std::size_t>(format)]);
}

// Decides one load's latency and result without creating an ad. The checks run in order: an empty
// ad unit id, then being offline, then the fill draw, then the odd results.
AdsSimulation::LoadOutcome AdsSimulation::DecideLoad(AdFormat format, std::string_view adUnitId) {
    std::function<bool()> check;
    {
        std::lock_guard lock(mutex);
        check = isOnline;
    }
    // With no check set the device counts as online.
    const bool online = !check || check();  // asked outside the lock: it may ask other services

    std::lock_guard lock(mutex);
    auto& stream = streams[static_cast<std::size_t>(format)];
    const auto& f = config.Of(format);
    // Both draws are taken on every load, so one outcome never shifts the next.
    const double fill = Unit(stream);
    const double pick = Unit(stream);
    LoadOutcome outcome;
    outcome.latency = f.loadLatencySeconds;
    if (adUnitId.empty()) {
        outcome.error = AdError{AdError::InvalidRequest, "Invalid request: the ad unit id is empty.", AdError::LoadDomain};
    } else if (!online) {
        // Draws lie in [0, 1), so a fillRate of 1 fills each load that gets this far and 0 fills
        // none.
        outcome.error = AdError{config.offlineErrorCode, config.offlineErrorMessage, AdError::LoadDomain};
    } else if (fill >= f.fillRate) {
        double total = 0;
        for (const auto& e : f.loadErrors) total += e.weight;
        const AdsSdkConfig::LoadError* chosen = &f.loadErrors.front();
        // Weighted pick: mark walks through the weights until it falls inside one. With weights 3
        // and 1 and a pick of 0.8, mark is 3.2; that is past the first, leaving 0.2, which falls
        // in the second. If rounding carries mark past the end, the last entry is used.
        double mark = pick * total;
        for (const auto& e : f.loadErrors) {
            chosen = &e;
            if (mark < e.weight) break;
            mark -= e.weight;
        }
        outcome.error = AdError{chosen->code, chosen->message, AdError::LoadDomain};
    } else if (f.emptyResultRate + f.adWithErrorRate + f.noResponseInfoRate > 0) {
        // Drawn only when asked for, so that configurations without them keep their outcomes.
        const double odd = Unit(stream);
        // The rates are laid end to end on [0, 1). With 0.1, 0.2 and 0.1, a draw of 0.25 gives
        // AdWithError, and 0.4 or more leaves an ordinary fill.
        if (odd < f.emptyResultRate) outcome.fill = Fill::Empty;
        else if (odd < f.emptyResultRate + f.adWithErrorRate) outcome.fill = Fill::AdWithError;
        else if (odd < f.emptyResultRate + f.adWithErrorRate + f.noResponseInfoRate) outcome.fill = Fill::NoResponseInfo;
    }
    return outcome;
}

std::shared_ptr<const AdResponseInfo> AdsSimulation::NewResponse(AdFormat format) {
    std::lock_guard lock(mutex);
    const auto& f = config.Of(format);
    auto& count = fills[static_cast<std::size_t>(format)];
    std::string adapter = config.adapters.empty() ? std::string() : config.adapters.front().className;
    // Adapters serve in turn by the format's own fill count: with two of them, fills go first,
    // second, first. The modulo keeps the index valid if the list is changed between fills.
    if (!f.adapters.empty()) adapter = f.adapters[count % f.adapters.size()];
    ++count;
    char id[64];
    // The number is shared by all formats, so ids do not repeat within a run. The first response,
    // if a banner's, is "sim-banner-000001".
    std::snprintf(id, sizeof id, "sim-%s-%06llu", std::string(AdFormatKey(format)).c_str(),
                  static_cast<unsigned long long>(++responses));
    return std::make_shared<const AdResponseInfo>(AdResponseInfo{id, adapter});
}

// Draws a whole value from min to max, both ends included. With 1000..1003 the span is 4, so a
// draw of 0.6 gives 2.4, cut to 2, hence 1002. The std::min keeps rounding on very wide ranges
// from passing the maximum. A draw is used even when both ends are equal.
PaidValue AdsSimulation::DrawPaid(AdFormat format) {
    std::lock_guard lock(mutex);
    const auto& paid = config.Of(format).paid;
    const double u = Unit(streams[static_cast<std::size_t>(format)]);
    const auto span = static_cast<double>(paid.maxMicros - paid.minMicros) + 1;
    const auto value = paid.minMicros + std::min(paid.maxMicros - paid.minMicros, static_cast<std::int64_t>(u * span));
    return PaidValue{value, paid.currencyCode, paid.precision};
}

// Fixes at load time what the ad will pay, reward and when it expires. Without a response neither
// the adapter turn nor the response number moves on. The helpers each take the mutex, so none is
// held here.
std::shared_ptr<SimulatedAdState> AdsSimulation::NewAdState(AdFormat format, std::string adUnitId, bool withResponse) {
    auto state = std::make_shared<SimulatedAdState>();
    state->format = format;
    state->adUnitId = std::move(adUnitId);
    if (withResponse) state->response = NewResponse(format);
    state->paid = DrawPaid(format);
    const auto f = FormatConfig(format);
    state->reward = Reward{f.reward.type, f.reward.amount};
    state->expiresAt = scheduler.Now() + f.expirySeconds;
    return state;
}

// Only a hint: it ignores other ads on screen, and the state can change before Show, which checks
// again under the lock.
bool AdsSimulation::CanShow(const SimulatedAdState& state) const {
    return state.phase.load() == SimulatedAdState::Phase::Ready && scheduler.Now() < state.expiresAt;
}

// Reads p.closed, so the caller must hold the mutex.
bool AdsSimulation::Live(const Presentation& p) const {
    return !p.closed && p.state->phase.load() != SimulatedAdState::Phase::Destroyed;
}

// Claims the screen or picks an error, then reports through the scheduler, never inside this call.
// The call is logged before any check, so refused shows appear in the log too.
void AdsSimulation::Show(std::shared_ptr<FullScreenAd> ad, std::shared_ptr<SimulatedAdState> state,
                         std::function<void(const Reward&)> onReward) {
    calls.Record(Method(state->format, "Show"), {state->adUnitId});
    const auto f = FormatConfig(state->format);
    // All three draws are taken up front whatever the result, so a refused show moves the stream
    // as far as a successful one.
    const double failDraw = Draw(state->format);
    const double clickDraw = Draw(state->format);
    const double rewardDraw = Draw(state->format);

    std::optional<AdError> error;
    std::shared_ptr<Presentation> presentation;
    {
        std::lock_guard lock(mutex);
        const auto phase = state->phase.load();
        if (phase == SimulatedAdState::Phase::Destroyed)
            error = AdError{AdError::AdNotReady, "The ad is not ready: it was destroyed.", AdError::ShowDomain};
        else if (phase == SimulatedAdState::Phase::Shown)
            error = AdError{AdError::AdReused, "The ad has already been shown.", AdError::ShowDomain};
        else if (scheduler.Now() >= state->expiresAt)
            error = AdError{AdError::AdExpired, "The ad has expired.", AdError::ShowDomain};
        else if (onScreen)
            error = AdError{AdError::AnotherAdShowing, "Another full-screen ad is being shown.", AdError::ShowDomain};
        else if (failDraw < f.showFailureRate)
            error = AdError{f.showErrorCode, f.showErrorMessage, AdError::ShowDomain};
        // A show attempt uses the ad up, whether or not it reaches the screen.
        if (phase == SimulatedAdState::Phase::Ready) state->phase.store(SimulatedAdState::Phase::Shown);
        // The slot is taken here, before the ad opens, so a second Show during the latency fails
        // with AnotherAdShowing.
        if (!error) {
            presentation = std::make_shared<Presentation>();
            presentation->ad = ad;
            presentation->state = state;
            presentation->onReward = onReward;
            presentation->rewardAfter = f.reward.afterSeconds;
            onScreen = presentation;
        }
    }
    if (error) {
        // The task holds its own reference to the ad, which keeps it alive until the failure is
        // raised.
        scheduler.Schedule(f.showLatencySeconds, [ad, e = *error] { ad->onAdFullScreenContentFailed.Raise(e); });
        return;
    }
    const bool click = clickDraw < f.clickRate;
    // Testing onReward here means Open never schedules a call to an empty function.
    const bool reward = onReward && rewardDraw < f.reward.rate;
    scheduler.Schedule(f.showLatencySeconds, [this, presentation, click, reward] { Open(presentation, click, reward); });
}

// Raises the opening events in a fixed order, then schedules the click, reward and close that
// apply. An ad destroyed during the show latency stops here with no events.
void AdsSimulation::Open(const std::shared_ptr<Presentation>& p, bool click, bool reward) {
    const auto f = FormatConfig(p->state->format);
    {
        std::lock_guard lock(mutex);
        if (!Live(*p)) return;
        p->opened = true;
        p->openedAt = scheduler.Now();
    }
    p->ad->onAdFullScreenContentOpened.Raise();
    p->ad->onAdImpressionRecorded.Raise();
    RecordPaid(calls, p->state->format, p->state->adUnitId, p->state->paid);
    p->ad->onAdPaid.Raise(p->state->paid);
    if (click)
        scheduler.Schedule(f.clickAfterSeconds, [this, p] {
            // Checked again when the click falls due: a click set for 6 s on an ad that closes
            // after 5 s is dropped.
            bool live;
            {
                std::lock_guard lock(mutex);
                live = Live(*p);
            }
            if (live) p->ad->onAdClicked.Raise();
        });
    if (reward)
        scheduler.Schedule(f.reward.afterSeconds, [this, p] {
            // Does not test closed, because a reward may fall due after the ad closed by itself.
            // Only an early CloseAdOnScreen or a Destroy withholds it.
            bool give;
            {
                std::lock_guard lock(mutex);
                give = !p->rewardCancelled && p->state->phase.load() != SimulatedAdState::Phase::Destroyed;
            }
            if (give) p->onReward(p->state->reward);
        });
    if (f.displaySeconds >= 0) scheduler.Schedule(f.displaySeconds, [this, p] { Close(p); });
}

// Reached from the display timer and from CloseAdOnScreen. Whichever comes second finds closed set
// and returns, so the closed event is raised once. The slot is freed before the event, so a
// handler can show the next ad straight away.
void AdsSimulation::Close(const std::shared_ptr<Presentation>& p) {
    {
        std::lock_guard lock(mutex);
        if (!Live(*p)) return;
        p->closed = true;
        if (onScreen == p) onScreen.reset();
    }
    p->ad->onAdFullScreenContentClosed.Raise();
}

// Raises no closed event. Tasks still pending for the ad find it destroyed and do nothing, and its
// slot is free at once. As in Shutdown, dropped outlives the lock so that the release happens
// after unlocking.
void AdsSimulation::Destroy(SimulatedAdState& state) {
    calls.Record(Method(state.format, "Destroy"), {state.adUnitId});
    std::shared_ptr<Presentation> dropped;
    std::lock_guard lock(mutex);
    state.phase.store(SimulatedAdState::Phase::Destroyed);
    if (onScreen && onScreen->state.get() == &state) {
        onScreen->closed = true;
        dropped.swap(onScreen);
    }
}

std::optional<AdsSimulation::ShownAd> AdsSimulation::AdOnScreen() const {
    std::lock_guard lock(mutex);
    // An ad still in its show latency holds the slot but does not count as on screen.
    if (!onScreen || !onScreen->opened) return std::nullopt;
    return ShownAd{onScreen->state->format, onScreen->state->adUnitId,
                   onScreen->state->response ? onScreen->state->response->mediationAdapterClassName : "",
                   scheduler.Now() - onScreen->openedAt};
}

// Acts as the user closing the ad. With a reward due after 4 s, closing at 3.9 s cancels it and
// closing at 4 s does not.
bool AdsSimulation::CloseAdOnScreen() {
    std::shared_ptr<Presentation> p;
    {
        std::lock_guard lock(mutex);
        if (!onScreen || !onScreen->opened) return false;
        p = onScreen;
        // Closed before the reward was earned: no reward.
        if (scheduler.Now() - p->openedAt < p->rewardAfter) p->rewardCancelled = true;
    }
    calls.Record(Method(p->state->format, "CloseControl"), {p->state->adUnitId});
    // Goes through the scheduler even with no delay, so the closed event is not raised inside this
    // call. True means that the close was requested, not that it is done.
    scheduler.Schedule(0, [this, p] { Close(p); });
    return true;
}

bool AdsSimulation::ClickAdOnScreen() {
    std::shared_ptr<Presentation> p;
    {
        std::lock_guard lock(mutex);
        if (!onScreen || !onScreen->opened) return false;
        p = onScreen;
    }
    calls.Record(Method(p->state->format, "Click"), {p->state->adUnitId});
    // The ad may close or be destroyed before this task runs, so it is checked again before the
    // event.
    scheduler.Schedule(0, [this, p] {
        bool live;
        {
            std::lock_guard lock(mutex);
            live = Live(*p);
        }
        if (live) p->ad->onAdClicked.Raise();
    });
    return true;
}

}  // namespace engine::ads
