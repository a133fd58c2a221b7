/*
 * Fills the dialog from one card, places its panel around the big banner and runs it until it is
 * closed. SetCrossPromotion does the setup in one pass and then either makes the close controls
 * usable at once or starts the rewarded countdown that unlocks them. CloseAd has the manager
 * destroy the dialog and then tells the ad controller which kind of ad has ended. While the panel
 * is centred, the dialog is also subscribed to the controller's static banner-shown list, which
 * OnDisable must undo.
 */
#include "kit/CrossPromotionDialog.h"

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/services/device/DeviceInfo.h"
#include "engine/services/platform/LinkOpener.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/CrossPromoManager.h"
#include "kit/KitServices.h"

namespace kit {

using engine::Log;

namespace {

// This helper and the ones below skip a part that is not set, so a template may lack some of them.
void SetObjectActive(engine::Component* part, bool on) {
    if (part) part->GetGameObject().SetActive(on);
}

void SetObjectActive(engine::GameObject* object, bool on) {
    if (object) object->SetActive(on);
}

void SetUsable(const engine::Ref<engine::Button>& button, bool on) {
    if (engine::Button* b = button.Get()) b->SetInteractable(on);
}

void Show(const engine::Ref<engine::Image>& image, const std::shared_ptr<engine::Sprite>& sprite) {
    if (engine::Image* i = image.Get()) i->sprite = sprite;
}

void Show(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.Get()) t->SetText(text);
}

}  // namespace

void CrossPromotionDialog::SetCrossPromotion(const std::shared_ptr<CrossPromoCreater>& crossPromo) {
    if (!crossPromo) {
        Log::Error("Cross-promotion dialog: no card to show");
        return;
    }
    PlacePanel();
    SetObjectActive(crossPromoObj.Get(), true);
    AdConstants::IsAdWasShowing = true;

    // The background is optional, so the promotional picture, which a promotable card must have,
    // stands in for it.
    Show(crossPromoBG, crossPromo->sprite_BG ? crossPromo->sprite_BG : crossPromo->sprite_Promo);
    Show(img_Icon, crossPromo->sprite_Icon);
    Show(img_BG, crossPromo->sprite_Promo);
    Show(txt_Title, crossPromo->game_Title);
    Show(txt_Discription, crossPromo->game_Discription);
    // Copied because the taps come later and the card is shared: its isRewarded is overwritten by
    // every show, while CloseAd must go by the value of this one.
    bundleId = crossPromo->bundle_Id;
    appID = crossPromo->ios_GameID;
    isRewarded = crossPromo->isRewarded;

    if (engine::Button* get = btn_Get.Get()) {
        // Clearing first keeps a second call from stacking listeners, which would run one tap
        // twice. The listener holds a Ref and tests it, so a tap after the dialog is gone does
        // nothing.
        get->onClick.RemoveAllListeners();
        get->onClick.AddListener([self = engine::Ref<CrossPromotionDialog>(this)] {
            if (self) self->GetGame();
        });
    }
    if (engine::Button* cross = btn_Cross.Get()) {
        cross->onClick.RemoveAllListeners();
        cross->onClick.AddListener([self = engine::Ref<CrossPromotionDialog>(this)] {
            if (self) self->CloseAd();
        });
    }

    if (isRewarded) StartCoroutine(StartRewarded());
    else ShowClosable(true);
}

// Chooses between two layouts: against the edge opposite a bottom-corner banner in landscape-left,
// or centred with the banner hidden. Without a controller the banner counts as Top, which gives
// the centred layout.
void CrossPromotionDialog::PlacePanel() {
    AdController* controller = AdController::instance.Get();
    const bool landscapeLeft = KitServices::Device().Orientation() == engine::ScreenOrientation::LandscapeLeft;
    const AdController::BannerAnchor banner =
        controller ? controller->nativebannerPosition : AdController::BannerAnchor::Top;
    glm::vec2 anchor{0.5f, 0.5f}, position{0, 0};
    bool besideBanner = false;
    // A banner at bottom left sends the panel to the right: anchor and pivot x are both 1, so an
    // offset of -60 leaves the panel's right edge 60 inside its parent's. The other branch mirrors
    // this.
    if (landscapeLeft && banner == AdController::BannerAnchor::BottomLeft) {
        anchor = {1, 0.5f};
        position = {-EdgeInset, 0};
        besideBanner = true;
    } else if (landscapeLeft && banner == AdController::BannerAnchor::BottomRight) {
        anchor = {0, 0.5f};
        position = {EdgeInset, 0};
        besideBanner = true;
    }
    if (engine::RectTransform* panel = crossPromoObj.Get()) {
        panel->anchorMin = panel->anchorMax = panel->pivot = anchor;
        panel->anchoredPosition = position;
    }
    if (besideBanner) return;
    // Centred, the dialog covers the big banner's place: the banner goes, and stays away while
    // the dialog is open even when it is shown again.
    HideNativeBanner();
    // OnDisable removes this same object and method pair, so the two must stay matched.
    if (controller) AdController::nativeBannerShowMethod.Add({this, &CrossPromotionDialog::HideNativeBanner});
}

// The close button stays visible in both states; only its interactable flag changes, so the player
// sees a locked control during the countdown.
void CrossPromotionDialog::ShowClosable(bool closable) {
    SetObjectActive(rewardedTimer.Get(), !closable);
    SetObjectActive(closeText.Get(), closable);
    SetObjectActive(giftIcon.Get(), !closable);
    SetObjectActive(btn_Cross.Get(), true);
    SetUsable(btn_Cross, closable);
    SetUsable(btn_cross_Menu, closable);
}

// Counts down with the close controls locked. From 5 to 0 inclusive there are six texts and six
// one-second waits, hence 6 s in all.
engine::Routine CrossPromotionDialog::StartRewarded() {
    ShowClosable(false);
    // Read before the dimming so that the tint can be put back; the alpha ends at 1 whatever it
    // was before.
    const glm::vec4 color = crossImage ? crossImage->color : glm::vec4(1);
    if (engine::Image* cross = crossImage.Get()) cross->color = {color.r, color.g, color.b, 0.5f};
    for (int i = RewardSeconds; i >= 0; --i) {
        Show(rewardedTimer, "REWARD IN " + std::to_string(i) + "s");
        co_await engine::WaitForSecondsRealtime{1};
    }
    ShowClosable(true);
    if (engine::Image* cross = crossImage.Get()) cross->color = {color.r, color.g, color.b, 1.0f};
}

void CrossPromotionDialog::GetGame() {
    // The opener refuses a link that is not a clean market:// or web link (and says why).
    engine::Services::Current().Links().OpenUrl(StoreLinkPrefix + bundleId);
}

void CrossPromotionDialog::CloseAd() {
    // Done before the controller is told, because the manager opens nothing while it still holds a
    // dialog; a promotion started from the controller's handler would otherwise be dropped.
    if (CrossPromoManager* manager = CrossPromoManager::instance.Get()) manager->DestroyCrossPromotion();
    AdController* controller = AdController::instance.Get();
    if (!controller) return;
    // A rewarded dialog reports only the reward and skips the closed events below, which depend on
    // the controller's current ad type.
    if (isRewarded) {
        controller->GaveReward();
        return;
    }
    switch (controller->cur_AdType) {
        case AdController::AdType::STATIC: controller->StaticAdClosed(); break;
        case AdController::AdType::INTERSTITIAL: controller->VideoAdClosed(); break;
        default: break;
    }
}

// Called directly by PlacePanel and again through the subscription, so it looks the controller up
// afresh each time and acts only if a native banner is available.
void CrossPromotionDialog::HideNativeBanner() {
    AdController* controller = AdController::instance.Get();
    if (controller && controller->IsNativeBannerAdAvailable()) controller->HideBannerAd(AdController::BannerAdTypes::NATIVE);
}

void CrossPromotionDialog::OnDisable() {
    // Removed whatever the controller's state: the list is static and outlives it.
    AdController::nativeBannerShowMethod.Remove({this, &CrossPromotionDialog::HideNativeBanner});
}

}  // namespace kit
