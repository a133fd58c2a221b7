/*
 * Builds small scenes as JSON text, loads them, advances simulated time and checks what the
 * promotion widgets show, open, log and send to analytics. A test first sets device packages and
 * clip files where it needs them, then calls Load, then moves time on with Frames or Step. The
 * image widget turns over on a timer, while the video widget follows the length of its clips. The
 * rotation counters are static members shared by all scenes in the process, so the fixture zeroes
 * them around each test, and loops that load several scenes reset them where the result depends on
 * them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/services/platform/SimulatedVideoPlayer.h"
#include "engine/services/platform/SystemLinkOpener.h"
#include "kit/AdWidget.h"
#include "kit/CorvelindAnalysisManager.h"
#include "kit/CrossPromoManager.h"
#include "kit/VideoAdWidget.h"
#include "tests/kit/CrossPromoTestSupport.h"
#include "tests/kit/KitFixture.h"

namespace {

using kit::AdWidget;
using kit::CrossPromoManager;
using kit::VideoAdWidget;

struct App {
    std::string name, bundle, picture;
};
// The tests list these in the order A, B, C, so they sit at indexes 0, 1 and 2. A counter at 0 is
// moved to 1 before the first choice, which is why a fresh scene with all three opens on B.
const App kA{"A", "com.corvelind.alpha", "Cross Promotions/CarWashPromo"};
const App kB{"B", "com.corvelind.bravo", "Cross Promotions/TowTruckPromo"};
const App kC{"C", "com.corvelind.charlie", "Cross Promotions/PoolPromo"};

// A widget's parts: the tap target, the picture (or ad area) and the rest, all switched off.
std::string Parts(const std::string& kind) {
    // The extra text is pasted straight after the RectTransform entry, so it must start with a
    // comma or be empty. Parts start inactive so that a later true from On proves the widget
    // switched them on.
    auto part = [](const std::string& id, const std::string& extra) {
        return "{\"id\": \"" + id + "\", \"name\": \"" + id + "\", \"active\": false, \"components\": [{\"type\": \"RectTransform\"}" +
               extra + "]}";
    };
    // The ids here must match the child names written by ImageWidget and VideoWidget. A kind other
    // than "image" gets the video parts.
    if (kind == "image")
        return part("tap", ", {\"type\": \"Image\"}, {\"type\": \"Button\"}") + ", " + part("picture", ", {\"type\": \"Image\"}") +
               ", " + part("logo", ", {\"type\": \"Image\"}") + ", " + part("download", ", {\"type\": \"Image\"}");
    return part("tap", ", {\"type\": \"Image\"}, {\"type\": \"Button\"}") + ", " + part("adArea", "") + ", " +
           part("videoArea", "");
}

class CrossPromoWidgetTest : public kittest::KitFixture {
protected:
    // The counters are static and the resource cache outlives a scene, so an earlier test in the
    // same process could otherwise change which app comes first. The destructor repeats this for
    // the tests that follow.
    CrossPromoWidgetTest() {
        engine::Resources::ClearCache();
        CrossPromoManager::seq_CrossPromo = 0;
        AdWidget::customWidetSequence = 0;
        VideoAdWidget::customWidetSequence = 0;
    }
    ~CrossPromoWidgetTest() override {
        engine::Resources::ClearCache();
        CrossPromoManager::seq_CrossPromo = 0;
        AdWidget::customWidetSequence = 0;
        VideoAdWidget::customWidetSequence = 0;
    }

    // Replaces the whole package list of the standard phone, so a caller has to name each package
    // it wants present, the store's included.
    void Install(std::vector<std::string> packages) {
        engine::DeviceFacts facts = PhoneFacts();
        facts.installedPackages = std::move(packages);
        UseDevice(facts);
    }
    // The scene: an analytics manager, a cross-promotion manager with cards of `cards` (when
    // `withManager`) and the widget object "Widget" with `widget` as its component.
    void Load(const std::vector<App>& cards, const std::string& widget, const std::string& kind, bool withManager = true) {
        std::string list;
        for (const App& app : cards) {
            // The cards are registered before the scene text is loaded, because the manager's
            // crossPromos list refers to them by these resource names. Without a manager they are
            // still registered, but the scene does not mention them.
            OverrideResource("WidgetCard" + app.name, "{\"bundle_Id\": \"" + app.bundle + "\", \"sprite_Promo\": \"" +
                                                          app.picture + "\", \"game_Title\": \"" + app.name + "\"}");
            list += std::string(list.empty() ? "" : ", ") + "\"WidgetCard" + app.name + "\"";
        }
        std::string objects = R"({"name": "Analytics", "components": [{"type": "CorvelindAnalysisManager"}]})";
        if (withManager)
            objects += R"(, {"name": "Ads", "components": [{"type": "CrossPromoManager", "crossPromos": [)" + list + "]}]}";
        objects += R"(, {"name": "Widget", "components": [{"type": "RectTransform"}, )" + widget + "], \"children\": [" +
                   Parts(kind) + "]}";
        LoadSceneText("{\"objects\": [" + objects + "]}", "Widgets");
    }
    // With custom set, the widget is told to use its own pictures in customAds; otherwise it takes
    // the manager's cards. An empty own list yields an empty customAds array, which the removal
    // test relies on.
    static std::string ImageWidget(bool custom, const std::vector<App>& own = {}) {
        std::string entries;
        for (const App& app : own)
            entries += std::string(entries.empty() ? "" : ", ") + "{\"adRender\": \"" + app.picture + "\", \"bundleId\": \"" +
                       app.bundle + "\"}";
        return std::string(R"({"type": "AdWidget", "isCustomWidget": )") + (custom ? "true" : "false") +
               R"(, "renderImage": "picture", "clickableButton": "tap", "adLogo": "logo", "downloadButton": "download", "customAds": [)" +
               entries + "]}";
    }
    // A clip asset clips/WidgetTest/<name>.clip.json of that length.
    void Clip(const std::string& name, double seconds) {
        const auto dir = folder / "assets" / "clips" / "WidgetTest";
        std::filesystem::create_directories(dir);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the clip is complete before a scene reads it.
        std::ofstream(dir / (name + ".clip.json")) << "{\"lengthSeconds\": " << seconds << "}";
    }
    // The folder prefix matches the one Clip writes to. A name that was never passed to Clip
    // therefore stands for a missing clip.
    static std::string VideoWidget(const std::vector<std::pair<std::string, std::string>>& clipAndBundle) {
        std::string entries;
        for (const auto& [clip, bundle] : clipAndBundle)
            entries += std::string(entries.empty() ? "" : ", ") + "{\"videoClip\": \"WidgetTest/" + clip + "\", \"bundleId\": \"" +
                       bundle + "\"}";
        return R"({"type": "VideoAdWidget", "clickableButton": "tap", "adAread": "adArea", "videoArea": "videoArea", "customAds": [)" +
               entries + "]}";
    }

public:
    // These two are public because the tests pass &CrossPromoWidgetTest::Image and ::Video to
    // Shown. Each test body belongs to a derived class, and C++ does not let a derived class form
    // such a pointer to a protected member through the base class name.
    AdWidget* Image() const { return Get<AdWidget>("Widget"); }
    VideoAdWidget* Video() const { return Get<VideoAdWidget>("Widget"); }
protected:
    // An object that is gone and one that is switched off both give false, so a false result alone
    // does not prove that the object still exists.
    bool On(const std::string& name) const {
        engine::GameObject* o = Obj(name);
        return o && o->ActiveSelf();
    }
    std::string Picture() const {
        AdWidget* w = Image();
        return w && w->renderImage && w->renderImage->sprite ? w->renderImage->sprite->name : "(none)";
    }
    // Runs frame by frame for `seconds`, noting every change of the app on show.
    template <class W>
    std::vector<std::string> Shown(W* (CrossPromoWidgetTest::*widget)() const, double seconds) {
        // The app is sampled before each frame, so the first entry is the state at the call, and a
        // change made by the last frame is not noted. Repeats in a row collapse into one entry.
        // The widget is looked up again each time, so one removed on the way reads as "(gone)"
        // instead of leaving a stale pointer.
        std::vector<std::string> shown;
        const double end = runtime->realTime + seconds;
        while (runtime->realTime < end) {
            W* w = (this->*widget)();
            const std::string now = w ? w->appId : "(gone)";
            if (shown.empty() || shown.back() != now) shown.push_back(now);
            Frames(1);
        }
        return shown;
    }
    std::vector<std::string> Words() const { return kittest::AdWords(engineAnalytics->File()); }
};

TEST_F(CrossPromoWidgetTest, ThePictureAppearsInStepsAndEvery61Point2SecondsTheNextAppTakesItsPlace) {
    Load({}, ImageWidget(true, {kA, kB, kC}), "image");
    Frames(1);  // the start
    EXPECT_EQ(Image()->appId, kB.bundle) << "the rotation moves before its first choice";
    EXPECT_EQ(Picture(), kB.picture);
    EXPECT_FALSE(On("tap"));
    Step(0.25);
    EXPECT_TRUE(On("tap"));
    EXPECT_FALSE(On("picture"));
    Step(1.0);
    EXPECT_TRUE(On("picture") && On("logo") && On("download"));
    Step(59.9);  // 61.15 s
    EXPECT_TRUE(On("picture"));
    EXPECT_EQ(Image()->appId, kB.bundle);
    // The steps now add up to 0.25 + 1.0 + 59.9 + 0.1 = 61.25 s, just past the 61.2 s turn,
    // whereas the check before stood at 61.15 s.
    Step(0.1);
    EXPECT_FALSE(On("picture") || On("logo") || On("download"));
    EXPECT_TRUE(On("tap")) << "the tap target stays between pictures";
    EXPECT_EQ(Image()->appId, kC.bundle);
    EXPECT_EQ(Picture(), kC.picture);
    // One more turn fits into this span. The counter goes from 2 (C) past the end of the three
    // entries back to 0 (A), as the next check confirms.
    EXPECT_EQ(Shown(&CrossPromoWidgetTest::Image, 61.2), (std::vector<std::string>{kC.bundle, kA.bundle}));
    EXPECT_EQ(AdWidget::customWidetSequence, 0);
    EXPECT_EQ(CrossPromoManager::seq_CrossPromo, 0) << "the custom form leaves the cards' rotation alone";
}

TEST_F(CrossPromoWidgetTest, AnInstalledAppGivesWayToTheFirstOneNotInstalledInBothForms) {
    for (bool custom : {false, true}) {
        Install({"com.android.vending", kB.bundle});
        CrossPromoManager::seq_CrossPromo = 0;
        AdWidget::customWidetSequence = 0;
        Load({kA, kB, kC}, custom ? ImageWidget(true, {kA, kB, kC}) : ImageWidget(false), "image");
        Frames(1);
        // Landing on B picks A, the first not installed; the next turn lands on B again, so C
        // comes only once A is installed too.
        EXPECT_EQ(Shown(&CrossPromoWidgetTest::Image, 61.2 * 3), (std::vector<std::string>{kA.bundle})) << custom;
        EXPECT_EQ(Picture(), kA.picture) << custom;
        // The counter holds the index of the replacement, A's 0, and not the 1 it landed on.
        // Adding one on the next turn therefore reaches B again.
        EXPECT_EQ((custom ? AdWidget::customWidetSequence : CrossPromoManager::seq_CrossPromo), 0) << custom;
        EXPECT_TRUE(log->ContainsPart(kB.bundle + " is installed")) << custom;
    }
}

TEST_F(CrossPromoWidgetTest, TheCardFormSharesTheDialogsRotation) {
    Load({kA, kB, kC}, ImageWidget(false), "image");
    // Set after loading but before the first frame, because the widget makes its first choice in
    // that frame. It moves 1 to 2 and so picks C.
    CrossPromoManager::seq_CrossPromo = 1;  // a dialog showed A and B before
    Frames(1);
    EXPECT_EQ(Image()->appId, kC.bundle);
    EXPECT_EQ(CrossPromoManager::seq_CrossPromo, 2);
    Get<CrossPromoManager>("Ads")->crossPromos.clear();
    EXPECT_EQ(Image()->crossPromos.size(), 3u) << "the list was taken at the start";
}

TEST_F(CrossPromoWidgetTest, WidgetsWithNothingToPromoteRemoveTheirObject) {
    struct Case {
        const char* what;
        std::vector<std::string> installed;
        std::string widget;
        bool withManager;
        const char* line;
    };
    // This clip exists and is playable, so the clip case below ends in removal because of its apps
    // and not because of a bad clip.
    Clip("one", 2);
    const Case cases[] = {
        {"every card installed", {kA.bundle, kB.bundle}, ImageWidget(false), true, "no app left to promote"},
        {"every own picture installed", {kA.bundle, kB.bundle}, ImageWidget(true, {kA, kB}), true, "no app left to promote"},
        {"every clip installed", {kA.bundle}, VideoWidget({{"one", kA.bundle}, {"one", ""}}), true, "no app left to promote"},
        {"no cards", {}, ImageWidget(false), false, "nothing to promote"},
        {"no own pictures", {}, ImageWidget(true), true, "nothing to promote"},
        {"no clips", {}, VideoWidget({}), true, "nothing to promote"},
    };
    for (const Case& k : cases) {
        Install(k.installed);
        // Cleared for each case, since several cases expect the same line and an earlier one could
        // satisfy a later check.
        log->Clear();
        // The scene kind is read from the widget's own JSON: the video widget's type name contains
        // "Video", and the image widget's text does not.
        Load({kA, kB}, k.widget, k.widget.find("Video") != std::string::npos ? "video" : "image", k.withManager);
        Frames(2);
        EXPECT_FALSE(Obj("Widget")) << k.what;
        EXPECT_TRUE(log->ContainsPart(k.line)) << k.what << testing::PrintToString(log->Texts());
    }
}

TEST_F(CrossPromoWidgetTest, ATapSendsTheWordAndOpensTheStorePageOfTheAppOnShowOrComing) {
    Load({}, ImageWidget(true, {kA, kB, kC}), "image");
    Step(1.5);
    ASSERT_TRUE(On("tap"));
    Get<engine::Button>("tap")->onClick.Invoke();
    // The total is now 61.5 s, past the turn at 61.2 s but before C's picture has appeared. The
    // tap must already follow the new appId.
    Step(60);  // between two pictures: B is hidden, C chosen for the next one
    ASSERT_FALSE(On("picture"));
    Get<engine::Button>("tap")->onClick.Invoke();
    EXPECT_EQ(services.links->Opened(),
              (std::vector<std::string>{"market://details?id=" + kB.bundle, "market://details?id=" + kC.bundle}));
    EXPECT_EQ(Words(), (std::vector<std::string>{"CP_WIDGET", "CP_WIDGET"}));
}

TEST_F(CrossPromoWidgetTest, TheVideoWidgetMovesOnAtEachClipsEndAndPastClipsThatCannotPlay) {
    Clip("two", 2);
    Clip("three", 3);
    Load({}, VideoWidget({{"two", kA.bundle}, {"three", kB.bundle}, {"missing", kC.bundle}}), "video");
    Frames(1);
    VideoAdWidget& w = *Video();
    EXPECT_EQ(w.appId, kB.bundle);
    ASSERT_TRUE(services.video->Clip());
    EXPECT_EQ(services.video->Clip()->name, "three");
    EXPECT_TRUE(services.video->IsPlaying());
    EXPECT_TRUE(On("tap"));
    EXPECT_FALSE(On("adArea"));
    // The tap target is on from the first frame, but the ad areas follow about a second later, so
    // this step takes the clock just past that delay.
    Step(1.05);
    EXPECT_TRUE(On("adArea") && On("videoArea"));

    const double start = runtime->realTime;
    std::vector<std::pair<std::string, int>> turns;  // app, whole seconds since `start` when it came
    while (runtime->realTime - start < 8) {
        // Adds the 1.05 s already spent, then half a second so that the cast rounds to the nearest
        // second. A change seen 2.0 s after start gives 3.55, stored as 3.
        if (turns.empty() || turns.back().first != w.appId)
            turns.emplace_back(w.appId, static_cast<int>(runtime->realTime - start + 1.05 + 0.5));
        Frames(1);
    }
    // B's 3 s clip, then C's missing clip (about a second), then A's 2 s clip, then B again.
    EXPECT_EQ(turns, (std::vector<std::pair<std::string, int>>{{kB.bundle, 1}, {kC.bundle, 3}, {kA.bundle, 4}, {kB.bundle, 6}}));
    EXPECT_TRUE(log->ContainsPart("no clip clips/WidgetTest/missing.clip.json"));
    EXPECT_TRUE(log->ContainsPart("the clip 'WidgetTest/missing' cannot be played ("));
}

TEST_F(CrossPromoWidgetTest, ClipsThatCannotBeReadAreLoggedAndPassedInAboutASecondEach) {
    Clip("good", 5);
    const auto dir = folder / "assets" / "clips" / "WidgetTest";
    // The text breaks off before the value, so it fails as JSON, while the next clip parses but
    // has a length of zero. Both must be passed over.
    std::ofstream(dir / "garbled.clip.json") << "{\"lengthSeconds\": ";
    std::ofstream(dir / "empty.clip.json") << "{\"lengthSeconds\": 0}";
    Load({}, VideoWidget({{"good", kA.bundle}, {"garbled", kB.bundle}, {"empty", kC.bundle}}), "video");
    // No frame has run yet, so the first sample is the empty appId. The two unusable clips take
    // about a second each, which leaves the good one on show within 2.5 s.
    EXPECT_EQ(Shown(&CrossPromoWidgetTest::Video, 2.5), (std::vector<std::string>{"", kB.bundle, kC.bundle, kA.bundle}));
    EXPECT_TRUE(services.video->IsPlaying()) << "the good clip plays";
    EXPECT_TRUE(log->ContainsPart("the clip 'WidgetTest/garbled' cannot be played ("));
    EXPECT_TRUE(log->ContainsPart("the clip 'WidgetTest/empty' cannot be played ("));
    EXPECT_TRUE(log->ContainsPart("garbled.clip.json")) << "the clip's loader names the file";
}

TEST_F(CrossPromoWidgetTest, AVideoWidgetThatGoesLeavesThePlayerStopped) {
    // Thirty seconds is far longer than the test runs, so the player can only be found stopped
    // because the widget was removed, not because the clip ended.
    Clip("long", 30);
    Load({}, VideoWidget({{"long", kA.bundle}, {"long", kB.bundle}}), "video");
    Frames(1);
    ASSERT_TRUE(services.video->IsPlaying());
    Get<engine::Button>("tap")->onClick.Invoke();
    EXPECT_EQ(services.links->Opened(), (std::vector<std::string>{"market://details?id=" + kB.bundle}));
    engine::Destroy(Obj("Widget"));
    Frames(1);
    EXPECT_FALSE(services.video->IsPlaying());
}

}  // namespace
