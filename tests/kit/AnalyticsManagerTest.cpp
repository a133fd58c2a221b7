/*
 * Checks that AnalyticsManager keeps a single instance across scene loads and that its reporting
 * hooks have no visible effect. The first two tests load two scenes in turn, one pair without a
 * manager and one pair with a manager in each, and compare what Instance returns before and after.
 * The last calls the hooks in a row and then looks at the two analytics files and the log.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "kit/AnalyticsManager.h"
#include "tests/kit/KitFixture.h"

namespace {

using kit::AnalyticsManager;

class AnalyticsManagerTest : public kittest::KitFixture {
protected:
    // TimeSpentAnalytics is false here but true on a manager that Instance creates, so the flag
    // tells which of the two a test has got.
    static constexpr const char* WithManager =
        R"({"objects": [{"name": "Holder", "components": [{"type": "AnalyticsManager", "TimeSpentAnalytics": false}]}]})";
    static constexpr const char* Empty = R"({"objects": []})";
};

TEST_F(AnalyticsManagerTest, InstanceWithoutOneCreatesOneNamedAfterTheTypeThatOutlivesSceneLoads) {
    LoadSceneText(Empty, "First");
    AnalyticsManager* made = AnalyticsManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetGameObject().Name(), "AnalyticsManager");
    EXPECT_TRUE(made->TimeSpentAnalytics);
    EXPECT_EQ(AnalyticsManager::Instance(), made);

    // The Ref tests false once its object is destroyed, which comparing raw pointers could not
    // show.
    engine::Ref<AnalyticsManager> kept(made);
    LoadSceneText(Empty, "Second");
    Frames(1);
    ASSERT_TRUE(kept) << "the created manager survives the scene load";
    EXPECT_EQ(AnalyticsManager::Instance(), made);
    EXPECT_EQ(engine::FindObjectsOfType<AnalyticsManager>().size(), 1u);
}

TEST_F(AnalyticsManagerTest, ASceneBringingASecondOneLosesItsObjectAndTheFirstStays) {
    LoadSceneText(WithManager, "First");
    AnalyticsManager* first = AnalyticsManager::Instance();
    ASSERT_EQ(&first->GetGameObject(), Obj("Holder"));
    EXPECT_FALSE(first->TimeSpentAnalytics) << "found in the scene, not made";

    LoadSceneText(WithManager, "Second");
    // The second scene's manager is counted after a frame, when its removal has taken effect.
    Frames(1);
    const auto all = engine::FindObjectsOfType<AnalyticsManager>();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], first);
    EXPECT_EQ(AnalyticsManager::Instance(), first);
}

TEST_F(AnalyticsManagerTest, TheHooksSendNothingAndLogNothing) {
    LoadSceneText(Empty);
    AnalyticsManager& m = *AnalyticsManager::Instance();
    // Cleared after Instance has created the manager, so lines from loading and creation don't
    // count against the hooks.
    log->Clear();
    m.MoreGamesQuit();
    m.MoreGamesCancel();
    m.MoreGamesMore();
    m.PrivacyPolicyConsentYes();
    m.PrivacyPolicyConsentNo();
    m.PrivacyPolicyDocumentReading();
    m.HouseAdsNameEvent("name");
    m.HouseAds_SpecificGameEvent_Click("name", "input");
    m.otherads(3);
    m.adsServed("INTERSTITIAL");
    m.currentVersion();
    m.GameStartStatus();
    m.InternetConnection(true);
    m.characterUnlock(1);
    m.characterDeath(2, 1);
    m.miniEvents("events", "status");
    m.rewarded_watch(AnalyticsManager::rewardedstate::DOUBLE_COINS);
    m.LevelStatus(AnalyticsManager::levelState::LEVEL_ENDED, 4);
    m.rateus();
    m.moregames();
    m.AdsLoadStatus("menu");
    m.InHouseLoadStatus("menu");
    m.languageSelect("en");
    m.AutoFire("item", true);
    m.MatchesWon();
    m.MatchesLoss();
    m.crossPromotionAnalysis("shown");
    // Two frames give work put off by a hook the chance to show up. The files must not even exist,
    // which is stricter than finding them empty.
    Frames(2);
    EXPECT_FALSE(std::filesystem::exists(cloud->File()));
    EXPECT_FALSE(std::filesystem::exists(engineAnalytics->File()));
    EXPECT_TRUE(log->Lines().empty());
}

}  // namespace
