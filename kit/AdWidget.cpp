/*
 * Keeps a promotion picture rotating on a game object. Start gathers the entries, binds the tap
 * and launches one routine, which alternates between choosing an entry and timing what is visible
 * until no entry can be promoted. A choice leaves its result in two places: appId, which the tap
 * handler reads, and the sprite of the image. The place in the rotation is a static counter for
 * each form, so widgets of one form move it on for one another.
 */
#include "kit/AdWidget.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "kit/CorvelindAnalysisManager.h"
#include "kit/CrossPromoManager.h"
#include "kit/CrossPromoRotation.h"
#include "kit/CrossPromoWidgetSupport.h"

namespace kit {

using engine::Log;

void AdWidget::Start() {
    CrossPromoManager* manager = CrossPromoManager::instance.Get();
    if (manager) crossPromos = manager->crossPromos;
    else if (!isCustomWidget) Log::Warning("AdWidget on " + GetGameObject().Name() + ": no cross-promotion manager, so no cards");
    CrossPromoWidgetSupport::BindTap(clickableButton, this, &AdWidget::DownloadButtonClicked);
    // An empty list ends here, before the routine can hand a count of 0 to the rotation.
    if (EntryCount() == 0) {
        CrossPromoWidgetSupport::Remove(*this, "nothing to promote");
        return;
    }
    StartCoroutine(CreatingAdWidget());
}

int AdWidget::EntryCount() const {
    return static_cast<int>(isCustomWidget ? customAds.size() : crossPromos.size());
}

engine::Routine AdWidget::CreatingAdWidget() {
    while (CreateNewAdWidget()) {
        co_await engine::WaitForSecondsRealtime{ChooseSeconds};
        if (engine::Button* button = clickableButton.Get()) button->GetGameObject().SetActive(true);
        co_await engine::WaitForSecondsRealtime{ButtonSeconds};
        EnableDisbaleBanner(true);
        co_await engine::WaitForSecondsRealtime{PictureSeconds};
        // The images are switched off before the next choice, so the sprite and appId change while
        // no picture shows.
        EnableDisbaleBanner(false);
    }
}

bool AdWidget::CreateNewAdWidget() {
    const int count = EntryCount();
    // A reference, so both writes below go straight to the shared counter: Next moves it on, then
    // the entry actually chosen replaces it, and the next widget of this form carries on from
    // there.
    std::int32_t& index = isCustomWidget ? customWidetSequence : CrossPromoManager::seq_CrossPromo;
    index = CrossPromoRotation::Next(index, count);
    auto whyNot = [this](int i) {
        if (isCustomWidget) {
            const CustomAdWidget& entry = customAds[static_cast<std::size_t>(i)];
            if (!entry.adRender) return std::string("it has no picture");
            return CrossPromoRotation::AppProblem(entry.bundleId);
        }
        return CrossPromoCreater::WhyNotPromotable(crossPromos[static_cast<std::size_t>(i)].get());
    };
    const std::optional<int> chosen =
        CrossPromoRotation::Choose(index, count, whyNot, "AdWidget on " + GetGameObject().Name(),
                                   CrossPromoRotation::Scan::FromListStart);
    if (!chosen) {
        CrossPromoWidgetSupport::Remove(*this, "no app left to promote");
        return false;
    }
    index = *chosen;
    std::shared_ptr<engine::Sprite> picture;
    if (isCustomWidget) {
        const CustomAdWidget& entry = customAds[static_cast<std::size_t>(index)];
        appId = entry.bundleId;
        picture = entry.adRender;
    } else {
        const CrossPromoCreater& card = *crossPromos[static_cast<std::size_t>(index)];
        appId = card.bundle_Id;
        picture = card.sprite_Promo;
    }
    if (engine::Image* image = renderImage.Get()) image->sprite = picture;
    return true;
}

void AdWidget::EnableDisbaleBanner(bool active) {
    for (engine::Image* part : {renderImage.Get(), adLogo.Get(), downloadButton.Get()})
        if (part) part->GetGameObject().SetActive(active);
}

void AdWidget::DownloadButtonClicked() { CrossPromoWidgetSupport::OpenStorePage(appId); }

}  // namespace kit
