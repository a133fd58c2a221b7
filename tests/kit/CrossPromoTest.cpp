/*
 * Follows a cross-promotion from request to close: the controller decides whether one may be
 * shown, the manager picks the next usable card and opens a dialog for it, and closing the dialog
 * reports back as the ad format last asked for. The place in the rotation is the static
 * seq_CrossPromo and loaded cards stay in the resource cache, so both outlive a test; the first
 * fixture resets them before and after. That fixture works with cards the tests write themselves.
 * The second loads the kit's own start scene and checks the shipped cards and dialog template.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Resources.h"
#include "engine/services/platform/SystemLinkOpener.h"
#include "engine/ui/UiQuery.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/CorvelindAnalysisManager.h"
#include "kit/CrossPromoManager.h"
#include "kit/CrossPromotionDialog.h"
#include "tests/kit/AdControllerFixture.h"
#include "tests/kit/CrossPromoTestSupport.h"

namespace {

using kit::AdConstants;
using kit::AdController;
using kit::CrossPromoManager;
using kit::CrossPromotionDialog;
using AdType = kit::AdController::AdType;

// Builds a card's JSON text. An empty promo or background leaves its key out, while a path with no
// picture behind it is written as given, so both kinds of missing picture can be set up. The title
// feeds other fields too: Alpha gives "About Alpha" and "id-Alpha".
std::string Card(const std::string& title, const std::string& bundle, const std::string& promo = "Cross Promotions/GardenPromo",
                 const std::string& background = "") {
    std::string text = "{\"sprite_Icon\": \"Cross Promotions/GardenIcon\", \"game_Title\": \"" + title +
                       "\", \"game_Discription\": \"About " + title + "\", \"bundle_Id\": \"" + bundle +
                       "\", \"ios_GameID\": \"id-" + title + "\"";
    if (!promo.empty()) text += ", \"sprite_Promo\": \"" + promo + "\"";
    if (!background.empty()) text += ", \"sprite_BG\": \"" + background + "\"";
    return text + "}";
}

class CrossPromoTest : public kittest::AdControllerFixture {
protected:
    CrossPromoTest() {
        engine::Resources::ClearCache();  // cards are cached by name; each test writes its own
        CrossPromoManager::seq_CrossPromo = 0;
        AdConstants::isInternetAvaialble = true;
    }
    ~CrossPromoTest() override {
        engine::Resources::ClearCache();
        CrossPromoManager::seq_CrossPromo = 0;
    }

    // The controller with cross-promotion on and a manager holding the named cards (written into
    // the overlay as TestCard<name>), in the normal phase and free to show ads.
    kittest::TestAdController& Controller(const std::vector<std::pair<std::string, std::string>>& cards) {
        auto& c = AddController();
        c.isFirstAdsFlowdone = true;
        c.canShowAds = true;
        c.showCrossPromotions = true;
        manager = c.GetGameObject().AddComponent<CrossPromoManager>();
        for (const auto& [name, text] : cards) {
            OverrideResource("TestCard" + name, text);
            manager->crossPromos.push_back(engine::Resources::Load<kit::CrossPromoCreater>("TestCard" + name));
        }
        // The manager was added after the controller had been created, too late for the controller
        // to find it by itself, so the link is set by hand.
        c.crossPromoManager = manager;
        return c;
    }
    kittest::TestAdController& ThreeCards() {
        return Controller({{"A", Card("Alpha", "com.corvelind.alpha")},
                           {"B", Card("Bravo", "com.corvelind.bravo")},
                           {"C", Card("Charlie", "com.corvelind.charlie")}});
    }

    // Null when no manager is set up and when no dialog is open, so it also answers whether a
    // promotion is showing. Ask again after a close instead of keeping the pointer, because the
    // dialog object is destroyed.
    CrossPromotionDialog* Dialog() const {
        engine::GameObject* o = manager ? manager->CPObbject1() : nullptr;
        return o ? o->GetComponent<CrossPromotionDialog>() : nullptr;
    }
    // A missing dialog turns into a text, so a comparison of titles shows which show failed
    // instead of the test crashing on a null pointer.
    std::string Title() const {
        CrossPromotionDialog* d = Dialog();
        return d && d->txt_Title ? d->txt_Title->text : "(no dialog)";
    }
    // Closes the open dialog with its close button, as a tap would, and lets the frame end.
    void Close() {
        // A failed ASSERT_TRUE leaves this helper but not the calling test, which carries on with
        // its next statement.
        ASSERT_TRUE(Dialog());
        Dialog()->btn_Cross->onClick.Invoke();
        Frames(1);
    }
    // A finger down on the object's middle in one frame and up in the next.
    void Tap(engine::GameObject& target) {
        const glm::vec2 at = engine::UiQuery::ScreenCenter(target);
        engine::InputState state;
        state.touches.push_back({1, at, engine::TouchPhase::Began});
        engine::Input::Feed(state);
        Frames(1);
        state.touches[0].phase = engine::TouchPhase::Ended;
        engine::Input::Feed(state);
        Frames(1);
        // The empty state removes the ended touch, so the next Tap starts from a screen without
        // fingers.
        engine::Input::Feed({});
        Frames(1);
    }
    // Tests that read the words add a CorvelindAnalysisManager first, since the ad words reach the
    // file through it.
    std::vector<std::string> Words() const { return kittest::AdWords(engineAnalytics->File()); }
    // Starts from the usual phone facts, so just the package list differs. A second call replaces
    // the list instead of adding to it.
    void Install(std::vector<std::string> packages) {
        engine::DeviceFacts facts = PhoneFacts();
        facts.installedPackages = std::move(packages);
        UseDevice(facts);
    }

    CrossPromoManager* manager = nullptr;
};

// With no interstitial loaded, the request falls back to a promotion and loads an ad for a later
// request. After the fields are checked the dialog is used by touch: the store button leaves it
// open, and the close button raises videoAdClosedMethod once and removes it.
TEST_F(CrossPromoTest, NoInterstitialToShowOpensTheDialogWhoseButtonsOpenTheStoreAndCloseAsTheAdWould) {
    auto& c = ThreeCards();
    c.GetGameObject().AddComponent<kit::CorvelindAnalysisManager>();
    int closed = 0;
    AdController::videoAdClosedMethod.Add({[&] { ++closed; }, &closed});

    c.ShowAd(AdType::INTERSTITIAL);  // nothing loaded
    ASSERT_TRUE(Dialog());
    EXPECT_EQ(SdkCount("InterstitialAd.Load"), 1u) << "a new interstitial is asked for beside the promotion";
    CrossPromotionDialog& d = *Dialog();
    EXPECT_EQ(Title(), "Alpha");
    EXPECT_EQ(d.txt_Discription->text, "About Alpha");
    EXPECT_EQ(d.img_BG->sprite->name, "Cross Promotions/GardenPromo");
    EXPECT_EQ(d.crossPromoBG->sprite->name, "Cross Promotions/GardenPromo") << "no background: the promotional picture";
    EXPECT_EQ(d.img_Icon->sprite->name, "Cross Promotions/GardenIcon");
    EXPECT_EQ(d.appID, "id-Alpha");
    EXPECT_FALSE(d.isRewarded);
    EXPECT_TRUE(AdConstants::IsAdWasShowing);
    EXPECT_TRUE(d.btn_Cross->IsInteractable());
    EXPECT_FALSE(d.giftIcon->ActiveSelf());
    EXPECT_FALSE(d.rewardedTimer->GetGameObject().ActiveSelf());
    EXPECT_EQ(Words(), (std::vector<std::string>{"CP_INTERSTITIAL"}));

    Tap(d.btn_Get->GetGameObject());
    EXPECT_EQ(services.links->Opened(), (std::vector<std::string>{"market://details?id=com.corvelind.alpha"}));
    ASSERT_TRUE(Dialog()) << "the store page leaves the dialog open";

    Tap(Dialog()->btn_Cross->GetGameObject());
    EXPECT_EQ(closed, 1) << "closing stands for the interstitial's close";
    EXPECT_FALSE(manager->CPObbject1());
    EXPECT_FALSE(engine::FindObjectOfType<CrossPromotionDialog>());
}

TEST_F(CrossPromoTest, PromotionsTakeTheCardsInTurnAndAShowWhileOneIsOpenChangesNothing) {
    auto& c = ThreeCards();
    c.GetGameObject().AddComponent<kit::CorvelindAnalysisManager>();
    std::vector<std::string> titles;
    // Four shows over three cards bring the rotation round to Alpha again. During the second show
    // the counter already stands at 2, past Bravo, and the dropped request must leave it there or
    // Charlie would lose its turn.
    for (int i = 0; i < 4; ++i) {
        c.ShowCrossPromo(false);
        titles.push_back(Title());
        if (i == 1) {
            c.ShowCrossPromo(false);  // while Bravo is open
            EXPECT_EQ(Title(), "Bravo");
            EXPECT_EQ(CrossPromoManager::seq_CrossPromo, 2);
        }
        Close();
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Alpha"}));
    EXPECT_EQ(Words().size(), 4u) << "the dropped show sent nothing";

    manager->crossPromos.pop_back();  // the rotation stands at Charlie's place, now gone
    // The two cards left have places 0 and 1, so 2 lies past the end and must wrap to Alpha
    // instead of indexing outside the list.
    CrossPromoManager::seq_CrossPromo = 2;
    c.ShowCrossPromo(false);
    EXPECT_EQ(Title(), "Alpha");
}

// Three of the five cards cannot be promoted: Bravo is installed, Nameless has no package id and
// Blank's picture is not found. After Alpha, one show passes over all three, lands on Charlie, and
// the next wraps round. The missing picture is logged when the card is loaded, before any show;
// the reasons for passing a card over are expected in the log after the shows.
TEST_F(CrossPromoTest, CardsOfInstalledAppsAndUnusableCardsArePassedOver) {
    Install({"com.android.vending", "com.corvelind.bravo"});
    auto& c = Controller({{"A", Card("Alpha", "com.corvelind.alpha")},
                          {"B", Card("Bravo", "com.corvelind.bravo")},
                          {"NoId", Card("Nameless", "")},
                          {"NoPicture", Card("Blank", "com.corvelind.blank", "Cross Promotions/NoSuchPicture")},
                          {"C", Card("Charlie", "com.corvelind.charlie")}});
    EXPECT_TRUE(log->ContainsPart("Cross-promotion card 'TestCardNoPicture': no picture 'Cross Promotions/NoSuchPicture' for sprite_Promo"));
    std::vector<std::string> titles;
    for (int i = 0; i < 4; ++i) {
        c.ShowCrossPromo(false);
        titles.push_back(Title());
        Close();
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Alpha", "Charlie", "Alpha", "Charlie"}));
    EXPECT_TRUE(log->ContainsPart("card 'TestCardB': com.corvelind.bravo is installed"));
    EXPECT_TRUE(log->ContainsPart("card 'TestCardNoId': it has no package identifier"));
    EXPECT_TRUE(log->ContainsPart("card 'TestCardNoPicture': it has no promotional picture"));
}

// The controller's own check stops the first request before the rotation moves. The direct call
// skips that check, finds nothing to promote and still moves the counter from 0 to 1, so the final
// value counts one of the two requests.
TEST_F(CrossPromoTest, WithEveryAppInstalledCrossPromotionIsNotOfferedAndARewardedRequestHearsSo) {
    Install({"com.corvelind.alpha", "com.corvelind.bravo"});
    auto& c = Controller({{"A", Card("Alpha", "com.corvelind.alpha")}, {"B", Card("Bravo", "com.corvelind.bravo")}});
    EXPECT_FALSE(c.CanShowCrossPromotions());
    c.ShowCrossPromo(true);
    EXPECT_FALSE(Dialog());

    manager->ShowCrossPromotion(false);  // asked directly all the same
    EXPECT_FALSE(Dialog());
    EXPECT_TRUE(log->ContainsPart("Cross-promotion: no card can be promoted"));
    EXPECT_EQ(CrossPromoManager::seq_CrossPromo, 1) << "the rotation moves on as after any show";
}

// Takes the conditions away one at a time and restores the earlier ones first, so a refusal has a
// single cause. With the internet off, an interstitial request with nothing loaded opens no dialog
// either.
TEST_F(CrossPromoTest, CrossPromotionNeedsItsSwitchTheManagerAndTheInternet) {
    auto& c = ThreeCards();
    EXPECT_TRUE(c.CanShowCrossPromotions());
    c.showCrossPromotions = false;
    EXPECT_FALSE(c.CanShowCrossPromotions());
    c.showCrossPromotions = true;
    AdConstants::isInternetAvaialble = false;
    EXPECT_FALSE(c.CanShowCrossPromotions());
    c.ShowAd(AdType::INTERSTITIAL);
    EXPECT_FALSE(Dialog());
    AdConstants::isInternetAvaialble = true;
    c.crossPromoManager.Reset();
    EXPECT_FALSE(c.CanShowCrossPromotions());
}

// Game time stands still here, so a countdown that followed it would not move. Six labels, from 5
// down to 0, fill about one second each; "REWARD IN 0s" therefore still means locked, and the
// close opens up at six seconds.
TEST_F(CrossPromoTest, ARewardedPromotionLocksItsCloseForSixRealSecondsThenGivesTheRewardOnce) {
    auto& c = ThreeCards();
    int rewards = 0;
    AdController::gaveRewardMethod.Add({[&] { ++rewards; }, &rewards});
    runtime->timeScale = 0;  // the countdown runs in real time
    c.ShowCrossPromo(true);
    ASSERT_TRUE(Dialog());
    CrossPromotionDialog& d = *Dialog();
    EXPECT_TRUE(d.isRewarded);
    EXPECT_TRUE(d.giftIcon->ActiveSelf());
    EXPECT_FALSE(d.closeText->GetGameObject().ActiveSelf());
    EXPECT_TRUE(d.btn_Cross->GetGameObject().ActiveSelf()) << "the locked close stays in sight";
    EXPECT_FALSE(d.btn_Cross->IsInteractable());
    EXPECT_FALSE(d.btn_cross_Menu->IsInteractable());
    EXPECT_FLOAT_EQ(d.crossImage->color.a, 0.5f);

    std::vector<std::string> labels{d.rewardedTimer->text};
    // A round takes one second plus the few frames of a Tap, so slightly more than five seconds
    // have passed after the loop, still short of six. The taps must neither close the dialog nor
    // bring the reward forward.
    for (int second = 0; second < 5; ++second) {
        Step(1);
        labels.push_back(d.rewardedTimer->text);
        Tap(d.btn_Cross->GetGameObject());  // does nothing while locked
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"REWARD IN 5s", "REWARD IN 4s", "REWARD IN 3s", "REWARD IN 2s",
                                                "REWARD IN 1s", "REWARD IN 0s"}));
    EXPECT_EQ(rewards, 0);
    ASSERT_TRUE(Dialog());
    Step(1);
    EXPECT_TRUE(d.btn_Cross->IsInteractable());
    EXPECT_TRUE(d.btn_cross_Menu->IsInteractable());
    EXPECT_FALSE(d.giftIcon->ActiveSelf());
    EXPECT_FALSE(d.rewardedTimer->GetGameObject().ActiveSelf());
    EXPECT_TRUE(d.closeText->GetGameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(d.crossImage->color.a, 1.0f);
    // This tap destroys the dialog, so d must not be used after it; the next check asks Dialog()
    // again.
    Tap(d.btn_Cross->GetGameObject());
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(Dialog());
    runtime->timeScale = 1;
}

TEST_F(CrossPromoTest, ClosingStandsForTheFormatLastAskedFor) {
    struct Case {
        AdType asked;
        int staticClosed, videoClosed;
    };
    for (const Case& k : {Case{AdType::STATIC, 1, 0}, Case{AdType::INTERSTITIAL, 0, 1}, Case{AdType::REWARDED, 0, 0}}) {
        auto& c = ThreeCards();
        int staticClosed = 0, videoClosed = 0;
        AdController::staticAdClosedMethod.Add({[&] { ++staticClosed; }, &staticClosed});
        AdController::videoAdClosedMethod.Add({[&] { ++videoClosed; }, &videoClosed});
        // Set directly in place of a real ad request. The close is reported for the format held
        // here: STATIC raises the static event, INTERSTITIAL the video event, and REWARDED neither
        // of them.
        c.cur_AdType = k.asked;
        c.ShowCrossPromo(false);
        Close();
        EXPECT_EQ(staticClosed, k.staticClosed) << static_cast<int>(k.asked);
        EXPECT_EQ(videoClosed, k.videoClosed) << static_cast<int>(k.asked);
        // The events are static and their listeners hold references to this pass's counters, so
        // the listeners have to go before the counters leave scope.
        kittest::ClearControllerEvents();
        engine::Destroy(&c.GetGameObject());
        Frames(1);
    }
}

// A loaded card is shared by the shows that use it, and a show writes its kind onto the card. A
// flag left over from the rewarded show would lock the close of the plain one.
TEST_F(CrossPromoTest, TheSameCardShownRewardedAndThenPlainIsPlainTheSecondTime) {
    auto& c = Controller({{"A", Card("Alpha", "com.corvelind.alpha")}});
    c.ShowCrossPromo(true);
    EXPECT_TRUE(Dialog()->isRewarded);
    // Frees the place within the call: the next show works without a frame in between, although a
    // show is dropped while a promotion is open.
    manager->DestroyCrossPromotion();
    c.ShowCrossPromo(false);
    EXPECT_FALSE(Dialog()->isRewarded);
    EXPECT_FALSE(manager->crossPromos[0]->isRewarded) << "the shared card keeps the last show's kind";
}

TEST_F(CrossPromoTest, ThePanelSitsBesideTheBigBannerOnlyInLandscapeLeftWithTheBannerInABottomCorner) {
    // The anchor is expected in anchorMin, anchorMax and pivot alike, and position is the offset
    // from it. With the banner at the bottom left, the panel hangs on the right edge, 60 units
    // inward, hence x = -60; the bottom right mirrors this. In the other two cases the panel is
    // centred and the banner has to be hidden.
    struct Case {
        engine::ScreenOrientation orientation;
        AdController::BannerAnchor banner;
        glm::vec2 anchor, position;
        bool bannerHidden;
    };
    using O = engine::ScreenOrientation;
    using B = AdController::BannerAnchor;
    const Case cases[] = {
        {O::LandscapeLeft, B::BottomLeft, {1, 0.5f}, {-60, 0}, false},
        {O::LandscapeLeft, B::BottomRight, {0, 0.5f}, {60, 0}, false},
        {O::LandscapeLeft, B::Bottom, {0.5f, 0.5f}, {0, 0}, true},
        {O::Portrait, B::BottomLeft, {0.5f, 0.5f}, {0, 0}, true},
    };
    for (const Case& k : cases) {
        engine::DeviceFacts facts = PhoneFacts();
        facts.orientation = k.orientation;
        UseDevice(facts);
        auto& c = ThreeCards();
        c.nativebannerPosition = k.banner;
        c.RequestNativeBannerAd(300, k.banner);
        Run(1);
        ASSERT_TRUE(c.IsNativeBannerAdAvailable());
        // The count may already hold hides from earlier passes, so the expectations below use the
        // difference.
        const std::size_t hidesBefore = SdkCount("BannerView.Hide");

        c.ShowCrossPromo(false);
        ASSERT_TRUE(Dialog());
        engine::RectTransform& panel = *Dialog()->crossPromoObj;
        const std::string which = std::to_string(static_cast<int>(k.orientation)) + "/" + std::to_string(static_cast<int>(k.banner));
        EXPECT_EQ(panel.anchorMin, k.anchor) << which;
        EXPECT_EQ(panel.anchorMax, k.anchor) << which;
        EXPECT_EQ(panel.pivot, k.anchor) << which;
        EXPECT_EQ(panel.anchoredPosition, k.position) << which;
        EXPECT_EQ(SdkCount("BannerView.Hide") - hidesBefore, k.bannerHidden ? 1u : 0u) << which;

        // With a centred dialog the banner is hidden again as soon as it is shown, which makes two
        // hides. Beside a panel at the edge it may stay, and the difference remains 0.
        c.NativeBannerShow();  // the big banner comes back while the dialog is open
        EXPECT_EQ(SdkCount("BannerView.Hide") - hidesBefore, k.bannerHidden ? 2u : 0u) << which;
        Close();
        c.NativeBannerShow();
        EXPECT_EQ(SdkCount("BannerView.Hide") - hidesBefore, k.bannerHidden ? 2u : 0u) << which << ": not after the close";

        kittest::ClearControllerEvents();
        engine::Destroy(&c.GetGameObject());
        Frames(1);
    }
}

TEST_F(CrossPromoTest, ADialogTemplateWithoutItsComponentShowsNothingAndKeepsNoPromotionOut) {
    auto& c = ThreeCards();
    std::filesystem::create_directories(folder / "assets" / "resources" / "Cross Promotions" / "Prefabs");
    // Takes the place of the shipped dialog template with one that has a RectTransform but no
    // CrossPromotionDialog.
    OverrideResource("Cross Promotions/Prefabs/CorvelindCrossPromotions",
                     R"({"name": "Broken", "components": [{"type": "RectTransform"}]})");
    c.ShowCrossPromo(false);
    // The manager must let go of the object it made. If it held on to it, a promotion would count
    // as open and later requests would be dropped.
    EXPECT_FALSE(manager->CPObbject1());
    EXPECT_TRUE(log->ContainsPart("has no CrossPromotionDialog on its root; nothing is shown"));
    Frames(1);
    EXPECT_FALSE(Obj("Broken")) << "the empty object is not left behind";
    // With the override gone the shipped template is found again. The failed show has used up
    // Alpha's turn, so Bravo comes next.
    std::filesystem::remove(folder / "assets" / "resources" / "Cross Promotions" / "Prefabs" / "CorvelindCrossPromotions.json");
    c.ShowCrossPromo(false);
    EXPECT_EQ(Title(), "Bravo") << "the next promotion opens, the rotation having moved on";
}

// The space in the package id does not rule the card out, so the dialog opens as usual. The
// refusal comes from the link opener once GetGame builds the store link.
TEST_F(CrossPromoTest, AStoreLinkTheOpenerRefusesIsLoggedAndOpensNothing) {
    auto& c = Controller({{"Spaced", Card("Spaced", "com.corvelind.bad id")}});
    c.ShowCrossPromo(false);
    ASSERT_TRUE(Dialog()) << testing::PrintToString(log->Texts());
    Dialog()->GetGame();
    EXPECT_TRUE(services.links->Opened().empty());
    EXPECT_TRUE(log->ContainsPart("Refused to open link \"market://details?id=com.corvelind.bad id\": "));
    EXPECT_TRUE(Dialog()) << "the dialog stays usable";
}

}  // namespace

namespace {

class CrossPromoDataTest : public kittest::AdControllerFixture {
protected:
    // Showing a promotion moves the static rotation, so it is set back for tests that run later in
    // the same process.
    ~CrossPromoDataTest() override { kit::CrossPromoManager::seq_CrossPromo = 0; }
};

// Goes through the shipped data in the order it is used: the scene's wiring, the cards, the dialog
// made from the template, and last a second copy of the controller object.
TEST_F(CrossPromoDataTest, TheKitsFirstSceneCarriesTheManagerWithPromotableCardsAndItsDialogIsComplete) {
    const auto file = engine::Resources::Find("scenes/KitStart.json");
    ASSERT_TRUE(file);
    LoadSceneText(*engine::Resources::ReadFile(*file), "KitStart");
    AdController* controller = AdController::instance.Get();
    ASSERT_TRUE(controller);
    CrossPromoManager* manager = controller->crossPromoManager.Get();
    ASSERT_TRUE(manager) << "found beside the controller at its creation";
    EXPECT_EQ(CrossPromoManager::instance.Get(), manager);
    EXPECT_TRUE(controller->showCrossPromotions);

    ASSERT_GE(manager->crossPromos.size(), 3u);
    std::vector<std::string> ids;
    bool someWithoutBackground = false;
    for (const auto& card : manager->crossPromos) {
        ASSERT_TRUE(card);
        EXPECT_EQ(card->Problem(), "") << card->name;
        EXPECT_TRUE(card->sprite_Icon) << card->name;
        EXPECT_FALSE(card->game_Title.empty()) << card->name;
        // Puts the link a tap would open through the opener's own check, so a package id it would
        // refuse is found here.
        EXPECT_EQ(engine::SystemLinkOpener::Refusal(std::string(CrossPromotionDialog::StoreLinkPrefix) + card->bundle_Id), "")
            << card->name;
        someWithoutBackground = someWithoutBackground || !card->sprite_BG;
        ids.push_back(card->bundle_Id);
    }
    EXPECT_TRUE(someWithoutBackground) << "one card shows its promotional picture behind the dialog";
    // adjacent_find compares neighbours, so sorting has to bring equal ids together first.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "one card per app";
    EXPECT_FALSE(log->ContainsPart("Cross-promotion card")) << testing::PrintToString(log->Texts());

    // This manager belongs to no game object and fills a list of its own, leaving the scene's
    // manager alone. Its names are compared unsorted with the sorted shipped ones, which also
    // checks the order in which cards are fetched.
    CrossPromoManager fetched;
    fetched.FetchCrossPromos();
    std::vector<std::string> names, shipped;
    for (const auto& card : fetched.GetCrossPromotions()) names.push_back(card->name);
    for (const auto& card : manager->crossPromos) shipped.push_back(card->name);
    std::sort(shipped.begin(), shipped.end());
    EXPECT_EQ(names, shipped) << "the card folder holds the shipped cards, in name order";

    manager->ShowCrossPromotion(false);
    ASSERT_TRUE(manager->CPObbject1());
    auto* dialog = manager->CPObbject1()->GetComponent<CrossPromotionDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->crossPromoBG && dialog->img_BG && dialog->img_Icon && dialog->txt_Title && dialog->txt_Discription &&
                dialog->btn_Get && dialog->btn_Cross && dialog->btn_cross_Menu && dialog->crossImage && dialog->closeText &&
                dialog->giftIcon && dialog->rewardedTimer && dialog->crossPromoObj);
    // The rotation starts at place 0, so the first shipped card is the one on show.
    EXPECT_EQ(dialog->txt_Title->text, manager->crossPromos[0]->game_Title);
    dialog->btn_cross_Menu->onClick.Invoke();  // the template binds the second close control
    Frames(1);
    EXPECT_FALSE(manager->CPObbject1());

    // A later scene holding the controller object again (the ad test screen does): its copy goes,
    // and the first manager still closes the dialogs it opens.
    ASSERT_TRUE(engine::Resources::Instantiate("AdController"));
    // The frame lets the surplus copy be destroyed; the check after it shows that its going does
    // not unregister the first manager.
    Frames(1);
    EXPECT_EQ(CrossPromoManager::instance.Get(), manager);
    manager->ShowCrossPromotion(false);
    ASSERT_TRUE(manager->CPObbject1());
    manager->CPObbject1()->GetComponent<CrossPromotionDialog>()->CloseAd();
    Frames(1);
    EXPECT_FALSE(manager->CPObbject1());
    EXPECT_FALSE(engine::FindObjectOfType<CrossPromotionDialog>());
}

}  // namespace
