#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "kit/CrossPromoCreater.h"

namespace kit {

// The cross-promotion dialog, on the root of the manager's dialog template: shows one card,
// sits beside the big banner (landscape-left with the banner in a bottom corner) or centred with
// the big banner hidden, opens the app's store page, and closes as the ad it stands in for would
// (the reward, or the static or interstitial closed event). A rewarded dialog can be closed only
// after a 6 s countdown in real time. Main thread only.
class CrossPromotionDialog : public engine::Component {
public:
    static constexpr const char* StoreLinkPrefix = "market://details?id=";
    static constexpr int RewardSeconds = 5;  // the countdown shows 5 .. 0, a second each
    static constexpr float EdgeInset = 60;   // pixels between the panel and the screen edge beside the banner

    // Editor: the dialog's parts.
    engine::Ref<engine::Image> crossPromoBG;
    engine::Ref<engine::Image> img_BG;
    engine::Ref<engine::Image> img_Icon;
    engine::Ref<engine::Text> txt_Title;
    engine::Ref<engine::Text> txt_Discription;
    engine::Ref<engine::Button> btn_Get;
    engine::Ref<engine::Button> btn_Cross;
    engine::Ref<engine::Button> btn_cross_Menu;  // a second close control, bound in the template
    engine::Ref<engine::Image> crossImage;
    engine::Ref<engine::Text> closeText;
    engine::Ref<engine::GameObject> giftIcon;
    engine::Ref<engine::Text> rewardedTimer;
    bool isRewarded = false;
    engine::Ref<engine::RectTransform> crossPromoObj;  // the panel placed on the screen
    std::string bundleId;  // from the card
    std::string appID;

    // Lays out, fills and arms the dialog for the card; the manager calls it right after
    // creating the dialog.
    void SetCrossPromotion(const std::shared_ptr<CrossPromoCreater>& crossPromo);
    // Opens the app's store page; the dialog stays open.
    void GetGame();
    // Closes the dialog and raises the controller's event for the ad it stood in for.
    void CloseAd();

    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<CrossPromotionDialog>& t) {
        using D = CrossPromotionDialog;
        t.Field("crossPromoBG", &D::crossPromoBG)
            .Field("img_BG", &D::img_BG)
            .Field("img_Icon", &D::img_Icon)
            .Field("txt_Title", &D::txt_Title)
            .Field("txt_Discription", &D::txt_Discription)
            .Field("btn_Get", &D::btn_Get)
            .Field("btn_Cross", &D::btn_Cross)
            .Field("btn_cross_Menu", &D::btn_cross_Menu)
            .Field("crossImage", &D::crossImage)
            .Field("closeText", &D::closeText)
            .Field("giftIcon", &D::giftIcon)
            .Field("rewardedTimer", &D::rewardedTimer)
            .Field("isRewarded", &D::isRewarded)
            .Field("crossPromoObj", &D::crossPromoObj)
            .Field("bundleId", &D::bundleId)
            .Field("appID", &D::appID)
            .Op("GetGame", &D::GetGame)
            .Op("CloseAd", &D::CloseAd);
    }

private:
    engine::Routine StartRewarded();
    void HideNativeBanner();
    void PlacePanel();
    void ShowClosable(bool closable);  // the close controls' two states: locked by the countdown or usable
};

}  // namespace kit
