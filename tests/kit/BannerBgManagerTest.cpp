#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/services/ads/BannerView.h"
#include "engine/services/device/SafeArea.h"
#include "engine/ui/ImmediateGui.h"
#include "kit/AdConstants.h"
#include "kit/BannerBgManager.h"
#include "kit/PluginCallbacksTest.h"
#include "tests/kit/AdControllerFixture.h"

namespace {

using engine::GuiDrawCall;
using engine::Rect;
using kit::AdConstants;
using kit::AdController;
using kit::BannerBgManager;
using Kind = AdController::BannerAdTypes;
using Anchor = AdController::BannerAnchor;

const glm::vec4 fill{0.2f, 0.2f, 0.2f, 1}, border{0.6f, 0.6f, 0.6f, 1};
const glm::vec4 adaptiveFill{0, 0.4f, 0, 1}, adaptiveBorder{0, 0.8f, 0, 1};
const glm::vec4 nativeFill{0, 0, 0.4f, 1}, nativeBorder{0, 0, 0.8f, 1};
const glm::vec4 labelColour{1, 1, 0, 1};

// A view that reports a fixed size, as a loaded banner of that size would.
class FixedView final : public engine::ads::BannerView {
public:
    FixedView(float w, float h)
        : BannerView("unit/fixed", engine::ads::AdSize::Banner(), engine::ads::AdPosition::Top), w(w), h(h) {}
    void LoadAd(const engine::ads::AdRequest&) override {}
    void Show() override {}
    void Hide() override {}
    void Destroy() override {}
    float GetWidthInPixels() const override { return w; }
    float GetHeightInPixels() const override { return h; }
    std::shared_ptr<const engine::ads::AdResponseInfo> GetResponseInfo() const override { return nullptr; }

private:
    float w, h;
};

// One banner slot as a drawing pass recorded it: its texture call and the label after it.
struct Drawn {
    GuiDrawCall texture;
    GuiDrawCall label;
};

// The controller with the backdrop beside it, on a screen of the size the test names whose
// density is 160 (one pixel per density-independent pixel), so the SDK's 320 x 50 banner is
// 320 x 50 pixels and the default sizes are the Part's constants.
class BannerBackdropTest : public kittest::AdControllerFixture {
protected:
    BannerBackdropTest() { UseScreen(1920, 1080); }

    void UseScreen(int width, int height, engine::ScreenRect safe = {}) {
        runtime->SetScreenSize(glm::vec2(width, height));
        auto facts = PhoneFacts();
        facts.screenWidth = width;
        facts.screenHeight = height;
        facts.dpi = 160;
        facts.safeArea = safe.width > 0 ? safe : engine::ScreenRect{0, 0, float(width), float(height)};
        UseDevice(facts);
        sdk->SetScreen(width, height, 160);
    }

    // The controller made with showBannerBackground on, so that it takes the backdrop at creation.
    void AddBackdrop() {
        engine::GameObject* object = engine::GameObject::Create("AdController");
        object->SetActive(false);
        backdrop = object->AddComponent<BannerBgManager>();
        backdrop->BannerColor = fill;
        backdrop->bannerBorderColor = border;
        backdrop->adaptiveColor = adaptiveFill;
        backdrop->adaptiveBorderColor = adaptiveBorder;
        backdrop->nativeColor = nativeFill;
        backdrop->nativeBorderColor = nativeBorder;
        backdrop->adLabelColor = labelColour;
        AdController::isInitialized = true;  // the start-up chain stays out of the way
        controller = object->AddComponent<AdController>();
        controller->showBannerBackground = true;
        controller->ANDROID_Banner = "unit/banner";
        controller->ANDROID_NativeBanner = "unit/native";
        object->SetActive(true);
        ASSERT_EQ(controller->bannerBGScript.Get(), backdrop);
    }

    const std::vector<GuiDrawCall>& Pass() {
        Run(runtime->Options().fixedStep);
        return runtime->System<engine::ImmediateGui>().Calls();
    }
    // The pass's slots in drawing order.
    std::vector<Drawn> Slots() {
        const auto& calls = Pass();
        std::vector<Drawn> slots;
        for (std::size_t i = 0; i + 1 < calls.size(); i += 2) {
            EXPECT_EQ(calls[i].kind, GuiDrawCall::Kind::Texture);
            EXPECT_EQ(calls[i + 1].kind, GuiDrawCall::Kind::Label);
            slots.push_back({calls[i], calls[i + 1]});
        }
        EXPECT_EQ(calls.size() % 2, 0u);
        return slots;
    }
    Drawn OnlySlot() {
        auto slots = Slots();
        EXPECT_EQ(slots.size(), 1u);
        return slots.empty() ? Drawn{} : slots[0];
    }

    BannerBgManager* backdrop = nullptr;
    AdController* controller = nullptr;
};

// The texture's pixels against a fill with borders: `rows` rows at the top and bottom, `columns`
// columns at each side.
void ExpectBordered(const engine::Texture& t, int columns, int rows, glm::vec4 inside, glm::vec4 edge) {
    auto near = [](glm::vec4 a, glm::vec4 b) { return glm::all(glm::lessThan(glm::abs(a - b), glm::vec4(0.01f))); };
    const int w = t.Width(), h = t.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool onEdge = x < columns || x >= w - columns || y < rows || y >= h - rows;
            if (!near(t.GetPixel(x, y), onEdge ? edge : inside)) {
                ADD_FAILURE() << "pixel " << x << "," << y << " of " << w << "x" << h << " should be "
                              << (onEdge ? "border" : "fill");
                return;
            }
        }
}

struct KindCase {
    const char* name;
    Kind kind;
    Anchor anchor;
    Rect texture;  // where the texture is drawn
    Rect label;
    int sideBorder;
    glm::vec4 inside, edge;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class EachKind : public BannerBackdropTest, public testing::WithParamInterface<KindCase> {
protected:
    void SetUp() override {
        AddBackdrop();
        const KindCase& c = GetParam();
        controller->banner_Position = controller->adaptiveBannerPosition = controller->nativebannerPosition = c.anchor;
    }
};

// A shown banner's backdrop is 30 pixels wider and 20 higher (the adaptive one: the screen's
// width and 30 higher), at the kind's anchor, with "AD" in the inner corner the anchor names;
// drawn opaquely, the label bold in the label colour at the label's font size.
TEST_P(EachKind, ShownBannerHasItsBackdropAtItsAnchorAndSize) {
    const KindCase& c = GetParam();
    controller->ShowBannerAd(c.kind);
    Run(1);  // loaded: the view now reports its size
    controller->HideBannerAd(c.kind);
    EXPECT_TRUE(Pass().empty()) << "hiding removes the backdrop";
    controller->ShowBannerAd(c.kind);  // shown again: sized from the view

    const Drawn d = OnlySlot();
    EXPECT_EQ(d.texture.rect, c.texture);
    ASSERT_TRUE(d.texture.texture);
    EXPECT_FALSE(d.texture.alphaBlend);
    EXPECT_EQ(d.label.rect, c.label);
    EXPECT_EQ(d.label.text, "AD");
    EXPECT_TRUE(d.label.style.bold);
    EXPECT_EQ(d.label.style.textColor, labelColour);
    EXPECT_EQ(d.label.style.fontSize, 12);
    ExpectBordered(*d.texture.texture, c.sideBorder, 3, c.inside, c.edge);

    EXPECT_EQ(OnlySlot().texture.texture, d.texture.texture) << "a built texture is reused by later passes";
    controller->DestroyBannerAd(c.kind);
    EXPECT_TRUE(Pass().empty()) << "destroying removes the backdrop";
}

INSTANTIATE_TEST_SUITE_P(
    BannerBackdrop, EachKind,
    testing::Values(
        // 320 x 50 -> 350 x 70, centred at the bottom; label in the top-right inner corner.
        KindCase{"BannerBottom", Kind::BANNER, Anchor::Bottom, {785, 1010, 350, 70}, {1115, 1013, 20, 20}, 3, fill,
                 border},
        // 1920 x 90 (the adaptive height for a 1080-pixel screen) -> screen width x 120; side
        // borders one pixel.
        KindCase{"AdaptiveTop", Kind::ADAPTIVE, Anchor::Top, {0, 0, 1920, 120}, {1900, 105, 20, 20}, 1, adaptiveFill,
                 adaptiveBorder},
        // 300 x 250 -> 330 x 270 in the bottom-left corner.
        KindCase{"BigBannerBottomLeft", Kind::NATIVE, Anchor::BottomLeft, {0, 810, 330, 270}, {310, 813, 20, 20}, 3,
                 nativeFill, nativeBorder}),
    [](const testing::TestParamInfo<KindCase>& info) { return info.param.name; });

struct AnchorCase {
    const char* name;
    Anchor anchor;
    float posX, posY, labelX, labelY;
};
void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.name; }

class EachAnchor : public BannerBackdropTest, public testing::WithParamInterface<AnchorCase> {};

// Odd sizes everywhere: a 1281 x 721 screen and a 321 x 51 view (351 x 71 texture), so every half
// is an integer division that drops the remainder.
TEST_P(EachAnchor, OddSizesPlaceTheTextureAndLabelByWholeHalves) {
    UseScreen(1281, 721);
    AddBackdrop();
    const AnchorCase& c = GetParam();
    controller->banner_Position = c.anchor;
    backdrop->SetBannerSize(FixedView(321.6f, 51.4f));
    const Drawn d = OnlySlot();
    EXPECT_EQ(d.texture.rect, (Rect{c.posX, c.posY, 351, 71}));
    EXPECT_EQ(d.label.rect, (Rect{c.labelX, c.labelY, 20, 20}));
    EXPECT_FLOAT_EQ(backdrop->bannerWidht, 351.6f) << "the slot keeps its padded size";
}

INSTANTIATE_TEST_SUITE_P(BannerBackdrop, EachAnchor,
                         testing::Values(AnchorCase{"Top", Anchor::Top, 465, 0, 796, 56},
                                         AnchorCase{"Bottom", Anchor::Bottom, 465, 650, 796, 653},
                                         AnchorCase{"TopLeft", Anchor::TopLeft, 0, 0, 331, 56},
                                         AnchorCase{"TopRight", Anchor::TopRight, 930, 0, 933, 56},
                                         AnchorCase{"BottomLeft", Anchor::BottomLeft, 0, 650, 331, 653},
                                         AnchorCase{"BottomRight", Anchor::BottomRight, 930, 650, 933, 653},
                                         AnchorCase{"Center", Anchor::Center, 465, 325, 796, 381},
                                         AnchorCase{"Unknown", static_cast<Anchor>(9), 0, 0, 0, 0}),
                         [](const testing::TestParamInfo<AnchorCase>& info) { return info.param.name; });

// Whenever no banner can show, the placeholder keeps its place at the default size: offline on a
// network, a missing unit id, a load still pending, and a failed load once the default listener
// destroyed the kind. Offline with no network reported, nothing is drawn.
TEST_F(BannerBackdropTest, PlaceholderAtTheDefaultSizeWhenNoBannerCanShow) {
    AddBackdrop();
    controller->banner_Position = controller->nativebannerPosition = Anchor::TopLeft;
    controller->adaptiveBannerPosition = Anchor::Bottom;

    AdConstants::isInternetAvaialble = false;
    controller->ShowBannerAd(Kind::BANNER);
    controller->ShowBannerAd(Kind::ADAPTIVE);
    controller->ShowBannerAd(Kind::NATIVE);
    auto slots = Slots();
    ASSERT_EQ(slots.size(), 3u);
    // Defaults at density 160: 290 x 30, screen width x 20, 270 x 230; padded when built.
    EXPECT_EQ(slots[0].texture.rect, (Rect{0, 0, 320, 50}));
    EXPECT_EQ(slots[1].texture.rect, (Rect{0, 1030, 1920, 50}));
    EXPECT_EQ(slots[2].texture.rect, (Rect{0, 0, 300, 250}));
    EXPECT_FALSE(controller->bannerView) << "no request while offline";

    controller->DestroyBannerAd(Kind::BANNER);
    controller->DestroyBannerAd(Kind::ADAPTIVE);
    controller->DestroyBannerAd(Kind::NATIVE);
    device->SetInternetReachability(engine::NetworkReachability::NotReachable);
    controller->ShowBannerAd(Kind::BANNER);
    EXPECT_TRUE(Pass().empty()) << "no network reported: no placeholder";

    device->SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    AdConstants::isInternetAvaialble = true;
    controller->ANDROID_NativeBanner.clear();
    controller->ShowBannerAd(Kind::NATIVE);
    EXPECT_EQ(OnlySlot().texture.rect, (Rect{0, 0, 300, 250})) << "no unit id: placeholder";
    controller->DestroyBannerAd(Kind::NATIVE);

    controller->ShowBannerAd(Kind::BANNER);
    EXPECT_EQ(OnlySlot().texture.rect, (Rect{0, 0, 320, 50})) << "a new view reports no size until it loads";
    controller->ShowBannerAd(Kind::BANNER);  // still loading: the flag stops it
    EXPECT_EQ(OnlySlot().texture.rect, (Rect{0, 0, 320, 50}));
    controller->DestroyBannerAd(Kind::BANNER);
    EXPECT_TRUE(Pass().empty());
}

TEST_F(BannerBackdropTest, FailedLoadKeepsItsBackdropUntilTheDefaultListenerDestroysTheKind) {
    AddBackdrop();
    Configure(engine::ads::AdFormat::Banner, [](auto& f) { f.fillRate = 0; });
    controller->ShowBannerAd(Kind::BANNER);
    Run(1);
    EXPECT_FALSE(controller->bannerView);
    EXPECT_EQ(Slots().size(), 1u) << "the failure handler leaves the backdrop alone";
    controller->HideBannerAd(Kind::BANNER);

    engine::GameObject::Create("PluginCallbacks")->AddComponent<kit::PluginCallbacksTest>();
    controller->ShowBannerAd(Kind::BANNER);
    EXPECT_EQ(Slots().size(), 1u);
    Run(1);
    EXPECT_TRUE(Pass().empty()) << "the listener destroys the failed kind, which removes its backdrop";
}

// Smart banners: the banner's and the big banner's placeholders are as wide as the screen, their
// textures 30 wider; the banner's label moves bw + fs further left at Top, Bottom and Center only.
TEST_F(BannerBackdropTest, SmartBannerPlaceholdersSpanTheScreen) {
    AddBackdrop();
    AdConstants::isInternetAvaialble = false;
    struct Row {
        Anchor anchor;
        float labelShift;
    };
    for (const Row& row : {Row{Anchor::Top, 15}, Row{Anchor::Bottom, 15}, Row{Anchor::Center, 15},
                           Row{Anchor::TopLeft, 0}}) {
        controller->banner_Position = row.anchor;
        float inset[2];  // the label's distance from the texture's right edge
        for (bool smart : {false, true}) {
            controller->HasSmartbanner = smart;
            controller->DestroyBannerAd(Kind::BANNER);
            controller->ShowBannerAd(Kind::BANNER);
            const Drawn d = OnlySlot();
            EXPECT_EQ(d.texture.rect.width, smart ? 1950.f : 320.f);
            inset[smart] = d.texture.rect.x + d.texture.rect.width - d.label.rect.x;
        }
        EXPECT_EQ(inset[0], 20.f);
        EXPECT_EQ(inset[1] - inset[0], row.labelShift) << "anchor " << static_cast<int>(row.anchor);
    }
    controller->DestroyBannerAd(Kind::BANNER);
    controller->ShowBannerAd(Kind::NATIVE);
    EXPECT_EQ(OnlySlot().texture.rect.width, 1950.f);
}

// A default size set while the slot's texture exists changes the numbers only: the old texture
// stays at its old place until a size from a view drops it.
TEST_F(BannerBackdropTest, DefaultSizeKeepsAnExistingTextureWhereItWas) {
    AddBackdrop();
    controller->banner_Position = Anchor::Bottom;
    backdrop->SetBannerSize(FixedView(320, 50));
    const Drawn before = OnlySlot();
    backdrop->SetDefaultBannerSize();
    EXPECT_FLOAT_EQ(backdrop->bannerWidht, 290);
    EXPECT_FLOAT_EQ(backdrop->defaultBannerHeight, 30);
    const Drawn after = OnlySlot();
    EXPECT_EQ(after.texture.texture, before.texture.texture);
    EXPECT_EQ(after.texture.rect, before.texture.rect);

    backdrop->SetBannerSize(FixedView(0, 50));  // a view without a size: the default, rebuilt
    const Drawn rebuilt = OnlySlot();
    EXPECT_NE(rebuilt.texture.texture, before.texture.texture);
    EXPECT_EQ(rebuilt.texture.rect, (Rect{960 - 160, 1030, 320, 50}));
}

// The bottom-left anchor rises by the safe area's bottom inset; the banner and big-banner slots
// move right by what the safe area leaves out of the screen's width, the adaptive slot never.
// The device's safe area is scaled onto the drawing surface when the two differ in size.
TEST_F(BannerBackdropTest, SafeAreaRaisesBottomLeftAndShiftsByTheMissingWidth) {
    auto bottoms = [this](engine::ScreenRect deviceSafe, int deviceWidth, int deviceHeight) {
        runtime->SetScreenSize(glm::vec2(1920, 1080));
        auto facts = PhoneFacts();
        facts.screenWidth = deviceWidth;
        facts.screenHeight = deviceHeight;
        facts.dpi = 160;
        facts.safeArea = deviceSafe;
        UseDevice(facts);
        Run(runtime->Options().fixedStep);  // the refresh reads the new safe area
        std::vector<Rect> rects;
        for (Anchor a : {Anchor::BottomLeft, Anchor::BottomRight}) {
            controller->banner_Position = a;
            backdrop->SetBannerSize(FixedView(320, 50));
            rects.push_back(OnlySlot().texture.rect);
        }
        return rects;
    };
    AddBackdrop();
    auto rects = bottoms({0, 24, 1920, 1056}, 1920, 1080);
    EXPECT_EQ(rects[0], (Rect{0, 1080 - 70 - 24, 350, 70}));
    EXPECT_EQ(rects[1], (Rect{1920 - 350, 1080 - 70, 350, 70}));
    EXPECT_EQ(bottoms({0, 12, 960, 528}, 960, 540), rects) << "a half-size device's safe area, scaled";

    rects = bottoms({0, 0, 1800, 1080}, 1920, 1080);
    EXPECT_EQ(rects[1].x, 1920 - 350 + 120);
    backdrop->SetAdaptivBannerSize(FixedView(1920, 90));
    controller->adaptiveBannerPosition = Anchor::Top;
    const auto slots = Slots();
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[1].texture.rect.x, 0) << "the adaptive slot is not shifted";
}

// TopLeft places its label with the constant 12 whatever the font size; TopRight uses the font size.
TEST_F(BannerBackdropTest, TopLeftLabelIgnoresTheFontSize) {
    AddBackdrop();
    backdrop->label_FontSize = 20;
    for (auto [anchor, labelY] : {std::pair{Anchor::TopLeft, 70.f - 3 - 12}, std::pair{Anchor::TopRight, 70.f - 3 - 20}}) {
        controller->banner_Position = anchor;
        backdrop->SetBannerSize(FixedView(320, 50));
        const Drawn d = OnlySlot();
        EXPECT_EQ(d.label.rect.y, labelY);
        EXPECT_EQ(d.label.style.fontSize, 20);
    }
}

// With showBannerBackground off nothing is built or drawn, while the sizes are kept current.
TEST_F(BannerBackdropTest, BackgroundSwitchedOffDrawsNothingButKeepsSizes) {
    AddBackdrop();
    controller->showBannerBackground = false;
    AdConstants::isInternetAvaialble = false;
    controller->ShowBannerAd(Kind::BANNER);
    EXPECT_TRUE(Pass().empty());
    EXPECT_FLOAT_EQ(backdrop->bannerWidht, 290);
    EXPECT_FALSE(backdrop->bannerTexture);
    controller->showBannerBackground = true;
    EXPECT_EQ(OnlySlot().texture.rect.width, 320);
}

// The safe-area refresh logs a change once and then nothing while the safe area, the screen's
// size and its orientation stay; a change of any of them is applied again.
TEST_F(BannerBackdropTest, SafeAreaRefreshLogsEachChangeOnce) {
    engine::GameObject* object = engine::GameObject::Create("Backdrop");
    object->SetActive(false);
    auto* b = object->AddComponent<BannerBgManager>();
    b->Logging = true;
    object->SetActive(true);
    const std::string whole = "New safe area applied to Backdrop: x=0, y=0, w=1920, h=1080 on full extents w=1920, h=1080";
    EXPECT_EQ(log->Count(whole), 1);
    EXPECT_FALSE(b->ConformX || b->ConformY);
    Run(0.5);
    EXPECT_EQ(log->Count(whole), 1) << "nothing changed, nothing logged";

    device->SetSafeArea({0, 24, 1920, 1056});
    Run(0.1);
    EXPECT_EQ(log->Count(whole), 2) << "the logged rectangle is the whole screen";
    EXPECT_EQ(b->LastSafeArea, (engine::ScreenRect{0, 24, 1920, 1056}));
    device->SetOrientation(engine::ScreenOrientation::LandscapeRight);
    Run(0.1);
    EXPECT_EQ(log->Count(whole), 3);
    runtime->SetScreenSize(glm::vec2(1280, 720));
    Run(0.1);
    EXPECT_EQ(log->Count("New safe area applied to Backdrop: x=0, y=0, w=1280, h=720 on full extents w=1280, h=720"), 1);
    Run(0.5);
    EXPECT_EQ(log->CountPart("New safe area applied"), 4);
}

// At creation the controller takes the backdrop on its object, adds one when there is none, and
// with the background off has none, so that every backdrop call is skipped.
TEST_F(BannerBackdropTest, ControllerFindsOrAddsItsBackdropAtCreation) {
    for (int present = 0; present < 3; ++present) {
        engine::GameObject* object = engine::GameObject::Create("Controller" + std::to_string(present));
        object->SetActive(false);
        BannerBgManager* own = present == 1 ? object->AddComponent<BannerBgManager>() : nullptr;
        AdController::instance = {};
        auto* c = object->AddComponent<AdController>();
        c->showBannerBackground = present < 2;
        object->SetActive(true);
        const auto all = object->GetComponents<BannerBgManager>();
        if (present == 2) {
            EXPECT_TRUE(all.empty());
            EXPECT_FALSE(c->bannerBGScript);
            AdConstants::isInternetAvaialble = false;
            c->ShowBannerAd(Kind::BANNER);  // skipped without a backdrop
            continue;
        }
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(c->bannerBGScript.Get(), all[0]);
        if (own) {
            EXPECT_EQ(all[0], own);
        }
        engine::Destroy(object);
        Run(runtime->Options().fixedStep);
    }
}

// The kit's first scene carries the backdrop beside the controller, with the safe-area helper.
TEST_F(BannerBackdropTest, TheKitsFirstSceneDrawsTheBackdrop) {
    const auto file = engine::Resources::Find("scenes/KitStart.json");
    ASSERT_TRUE(file);
    LoadSceneText(*engine::Resources::ReadFile(*file), "KitStart");
    auto* c = Get<AdController>("AdController");
    auto* b = Get<BannerBgManager>("AdController");
    ASSERT_TRUE(c && b);
    EXPECT_TRUE(c->showBannerBackground);
    EXPECT_EQ(c->bannerBGScript.Get(), b);
    EXPECT_EQ(b->ScreenSafeArea.Get(), Get<engine::SafeArea>("AdController"));
    EXPECT_NE(b->BannerColor, b->bannerBorderColor);
    EXPECT_NE(b->adLabelColor.a, 0);
}

}  // namespace
