#include "kit/NativeAndroidRateDialogListener.h"

#include <charconv>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/device/DeviceInfo.h"
#include "engine/core/Time.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/InappReviewManager.h"
#include "kit/KitServices.h"

namespace kit {

using engine::Log;

namespace {

// The whole name as a decimal number, or nothing.
std::optional<int> StarValue(const std::string& name) {
    int value = 0;
    const char* end = name.data() + name.size();
    auto [ptr, ec] = std::from_chars(name.data(), end, value);
    if (name.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

void NativeAndroidRateDialogListener::Start() {
    engine::Time::SetTimeScale(0);
    if (engine::Button* b = rateButton.Get()) b->SetInteractable(false);
    if (engine::Text* t = title.Get()) t->SetText("Enjoying " + KitServices::Device().Application().productName);
}

void NativeAndroidRateDialogListener::starsClicked(engine::GameObject* starIndex) {
    // A star that names no rating the dialog offers would light a wrong row and could mark the
    // app rated on a bad tap, so it changes nothing.
    const std::string name = starIndex ? starIndex->Name() : std::string();
    const std::optional<int> value = StarValue(name);
    if (!value || *value < MinStars || *value > MaxStars) {
        Log::Error("Rate dialog: star \"" + name + "\" is not a rating from 1 to 5; tap ignored");
        return;
    }
    index = *value;
    // Star n lights the first n images, so the row shows the rating that was tapped.
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (engine::Image* img = stars[i].Get()) img->sprite = static_cast<int>(i) < index ? activeStar : passiveStar;
    if (engine::Button* b = rateButton.Get()) b->SetInteractable(true);
    if (index >= RatedFrom)
        if (engine::GameObject* panel = finalPanel.Get()) panel->SetActive(true);
}

void NativeAndroidRateDialogListener::rateInStoreClicked() {
    if (index >= RatedFrom) {
        AdController* controller = AdController::instance.Get();
        InappReviewManager* review = controller ? controller->iapInstance.Get() : nullptr;
        if (review) review->StartCoroutine(review->requireRate());
        else Log::Warning("Rate dialog: no InappReviewManager on the ad controller; in-app review skipped");
        AdConstants::userHasRatedApp();
    }
    laterBtnClicked();
}

void NativeAndroidRateDialogListener::laterBtnClicked() {
    engine::Time::SetTimeScale(1);
    engine::Destroy(&GetGameObject());
}

}  // namespace kit
