/*
 * Plays promotional clips one after another for as long as an app is left to promote. Start binds
 * the tap and the error handler, then starts a coroutine; each round picks an entry, hands its
 * clip to the player, plays it, shows the ad area and waits for playback to stop. The rotation
 * index is static and the player comes from the engine's services, so both outlast a single
 * widget. appId and clipOnShow follow the current entry for taps and log lines.
 */
#include "kit/VideoAdWidget.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/services/Services.h"
#include "engine/services/platform/VideoClip.h"
#include "engine/services/platform/VideoPlayer.h"
#include "kit/CrossPromoRotation.h"
#include "kit/CrossPromoWidgetSupport.h"

namespace kit {

using engine::Log;

engine::VideoPlayer& VideoAdWidget::Player() { return engine::Services::Current().Video(); }

void VideoAdWidget::Start() {
    CrossPromoWidgetSupport::BindTap(clickableButton, this, &VideoAdWidget::DownloadButtonClicked);
    // Leaving here, before a handler is added, keeps errorHandler at 0, so OnDestroy does not
    // touch the player.
    if (customAds.empty()) {
        CrossPromoWidgetSupport::Remove(*this, "nothing to promote");
        return;
    }
    errorHandler = Player().errorReceived.Add([self = engine::Ref<VideoAdWidget>(this)](const std::string& why) {
        if (VideoAdWidget* w = self.Get())
            Log::Warning("VideoAdWidget on " + w->GetGameObject().Name() + ": the clip '" + w->clipOnShow +
                         "' cannot be played (" + why + "); moving on");
    });
    // Started last, so a failure of the very first clip already finds the error handler in place.
    StartCoroutine(CreatingAdWidget());
}

void VideoAdWidget::OnDestroy() {
    if (errorHandler == 0) return;
    // The player belongs to the run and outlives the screen: leave it quiet.
    Player().errorReceived.Remove(errorHandler);
    Player().Stop();
}

engine::Routine VideoAdWidget::CreatingAdWidget() {
    auto stopped = [] { return !Player().IsPlaying(); };
    while (CreateNewVideo()) {
        Player().Play();
        if (engine::Button* button = clickableButton.Get()) button->GetGameObject().SetActive(true);
        // The pause gives playback time to begin; otherwise a player not yet running would count
        // as finished in the wait below. It also paces the loop when clips fail, at one second a
        // round instead of spinning.
        co_await engine::WaitForSecondsRealtime{StartSeconds};
        EnableDisbaleBanner(true);
        co_await engine::WaitUntil{stopped};
        EnableDisbaleBanner(false);
    }
}

bool VideoAdWidget::CreateNewVideo() {
    const int count = static_cast<int>(customAds.size());
    customWidetSequence = CrossPromoRotation::Next(customWidetSequence, count);
    auto whyNot = [this](int i) { return CrossPromoRotation::AppProblem(customAds[static_cast<std::size_t>(i)].bundleId); };
    const std::optional<int> chosen = CrossPromoRotation::Choose(
        customWidetSequence, count, whyNot, "VideoAdWidget on " + GetGameObject().Name(), CrossPromoRotation::Scan::FromListStart);
    if (!chosen) {
        CrossPromoWidgetSupport::Remove(*this, "no app left to promote");
        return false;
    }
    // The choice may have passed over entries, so the index actually used is stored, and the next
    // round of any video widget goes on from there.
    customWidetSequence = *chosen;
    const CustomVideoWidget& entry = customAds[static_cast<std::size_t>(customWidetSequence)];
    appId = entry.bundleId;
    clipOnShow = entry.videoClip;
    // An empty value is still handed to the player, so the previous clip cannot run under the new
    // entry's store link.
    std::optional<engine::VideoClip> clip;
    if (auto file = engine::Resources::Find("clips/" + entry.videoClip + ".clip.json")) clip = engine::VideoClip::Load(*file);
    else Log::Warning("VideoAdWidget on " + GetGameObject().Name() + ": no clip clips/" + entry.videoClip + ".clip.json");
    // Without a clip the player stays stopped and says why when asked to play.
    Player().SetClip(clip);
    return true;
}

void VideoAdWidget::EnableDisbaleBanner(bool active) {
    if (engine::GameObject* area = adAread.Get()) area->SetActive(active);
    if (engine::GameObject* area = videoArea.Get()) area->SetActive(active);
}

void VideoAdWidget::DownloadButtonClicked() { CrossPromoWidgetSupport::OpenStorePage(appId); }

}  // namespace kit
