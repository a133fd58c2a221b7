/*
 * Draws the simulated ads, consent form and link messages over the game and routes presses back to
 * the SDKs behind them. Refresh copies the services' state into plain members once per frame;
 * Paint and Press then work from that copy, so Refresh has to come first. The static layout
 * functions compute each box from the screen size alone or with a banner's size, and drawing and
 * hit testing of the form and ad share them, so what is seen is what can be pressed. Answers go to
 * the SDKs, and their effect shows after the next Refresh.
 */
#include "engine/window/OutsideWorld.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Runtime.h"
#include "engine/services/Services.h"
#include "engine/services/ads/SimulatedAdsSdk.h"
#include "engine/services/consent/SimulatedConsentSdk.h"
#include "engine/services/platform/SystemLinkOpener.h"
#include "engine/ui/Text.h"
#include "engine/window/UiPainter.h"

namespace engine {
namespace {
constexpr double MessageSeconds = 4;

// The format is stored as an int in the snapshot, so a value outside the enumerators is possible
// and falls through to the plain name.
const char* KindName(ads::AdFormat f) {
    switch (f) {
        case ads::AdFormat::Interstitial: return "Interstitial ad";
        case ads::AdFormat::Rewarded: return "Rewarded ad";
        case ads::AdFormat::RewardedInterstitial: return "Rewarded interstitial ad";
        case ads::AdFormat::AppOpen: return "App open ad";
        case ads::AdFormat::Banner: return "Banner ad";
    }
    return "Ad";
}

bool Rewarded(ads::AdFormat f) { return f == ads::AdFormat::Rewarded || f == ads::AdFormat::RewardedInterstitial; }

ImVec2 Im(glm::vec2 v) { return ImVec2(v.x, v.y); }

// %g drops trailing zeros, so a reward of 10.0 reads "10" and 2.5 stays "2.5".
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
}  // namespace

// The result is the wait Refresh stores as closableAfter. A negative reward delay counts as 0.
double OutsideWorld::MinimumSeconds(const ads::SimulatedAdsSdk& s, int format) {
    auto f = static_cast<ads::AdFormat>(format);
    // A rewarded ad may be closed at once, but then it gives nothing: its close control waits for
    // the reward; the others can be closed as soon as they are up.
    return Rewarded(f) ? std::max(0.0, s.FormatConfig(f).reward.afterSeconds) : 0.0;
}

// A square that grows with the shorter screen side but is never under 48 pixels. On 1080 x 1920
// the side is 97.2, and it spans x 924.48 to 1041.12 and y 38.88 to 136.08.
OutsideWorld::Box OutsideWorld::CloseControl(glm::vec2 screen) {
    float size = std::max(48.0f, std::min(screen.x, screen.y) * 0.09f);
    return {{screen.x - size * 1.6f, size * 0.4f}, {screen.x - size * 0.4f, size * 1.4f}};
}

void OutsideWorld::Refresh(Runtime& runtime, double wallSeconds) {
    now = wallSeconds;
    // Everything read from the services is cleared before the early returns, so a runtime without
    // simulated services leaves nothing to draw or press. Messages are kept, since they run on
    // their own clock.
    sdk = nullptr;
    consentSdk = nullptr;
    ad.reset();
    banners.clear();
    formUp = false;
    std::erase_if(messages, [&](const Message& m) { return m.until <= now; });
    if (!runtime.HasServices()) return;
    // The casts here and below give null for any other implementation, and that part of the
    // snapshot then stays empty.
    auto* services = dynamic_cast<Services*>(&runtime.Services());
    if (!services) return;
    sdk = dynamic_cast<ads::SimulatedAdsSdk*>(&services->Ads());
    if (sdk) {
        // The window is the device: banners are sized for its screen, as the SDK does for a phone's.
        glm::ivec2 screen(runtime.Options().screenSize);
        // The screen is passed on only when its size or the SDK object changes. A size of zero on
        // either axis is held back, and the remembered size stays as it was.
        if ((screen != sdkScreen || sdk != screenGivenTo) && screen.x > 0 && screen.y > 0) {
            sdk->SetScreen(screen.x, screen.y, sdk->Screen().dpi);
            sdkScreen = screen;
            screenGivenTo = sdk;
        }
        // Read after SetScreen, since banners are sized for the screen the SDK has been given.
        for (const ads::BannerOnScreen& b : sdk->BannersOnScreen())
            banners.push_back({static_cast<int>(b.position), glm::vec2(b.widthPixels, b.heightPixels),
                               "Test ad " + b.size.ToString(), b.adapter});
    }
    if (auto* c = dynamic_cast<consent::SimulatedConsentSdk*>(&services->Consent())) {
        consentSdk = c;
        // Set before the form is queried, so the SDK knows that someone will answer it.
        if (personPlays) c->WaitForPerson(true);
        formUp = c->FormOnScreen().has_value();
    }
    if (sdk)
        if (auto shown = sdk->AdOnScreen()) {
            ShownAd a;
            a.format = static_cast<int>(shown->format);
            a.adUnitId = shown->adUnitId;
            a.adapter = shown->adapter;
            a.seconds = shown->secondsOnScreen;
            a.closableAfter = MinimumSeconds(*sdk, a.format);
            // For other formats rewardAfter keeps its default of -1, which PaintAd takes as no
            // reward line.
            if (Rewarded(shown->format)) {
                auto reward = sdk->FormatConfig(shown->format).reward;
                a.rewardAmount = reward.amount;
                a.rewardType = reward.type;
                a.rewardAfter = reward.afterSeconds;
            }
            ad = a;
        }
    if (auto* links = dynamic_cast<SystemLinkOpener*>(&services->Links())) {
        // The list is taken to grow only at its end, and linksSeen marks how far it has been read.
        // With 2 seen and 3 opened, only the third makes a message, which lasts until now + 4
        // seconds.
        std::vector<std::string> opened = links->Opened();
        for (size_t i = linksSeen; i < opened.size(); ++i)
            messages.push_back({"Would open " + opened[i], now + MessageSeconds});
        linksSeen = opened.size();
    }
}

// Centred positions are floored to whole pixels: a banner 321 wide on a screen 1080 wide starts at
// 379, not 379.5. A position that matches no case stays at the bottom centre.
OutsideWorld::Box OutsideWorld::BannerPlace(int position, glm::vec2 size, glm::vec2 screen) {
    const float left = 0, centre = std::floor((screen.x - size.x) * 0.5f), right = screen.x - size.x;
    const float top = 0, middle = std::floor((screen.y - size.y) * 0.5f), bottom = screen.y - size.y;
    glm::vec2 at(centre, bottom);
    switch (static_cast<ads::AdPosition>(position)) {
        case ads::AdPosition::Top: at = {centre, top}; break;
        case ads::AdPosition::Bottom: at = {centre, bottom}; break;
        case ads::AdPosition::TopLeft: at = {left, top}; break;
        case ads::AdPosition::TopRight: at = {right, top}; break;
        case ads::AdPosition::BottomLeft: at = {left, bottom}; break;
        case ads::AdPosition::BottomRight: at = {right, bottom}; break;
        case ads::AdPosition::Center: at = {centre, middle}; break;
    }
    return {at, at + size};
}

// Each side is capped by both screen dimensions, so the panel keeps a usable shape either way up.
// 1920 x 1080 gives 1188 x 864 at (366, 108); 1080 x 1920 gives 972 x 648 at (54, 636).
OutsideWorld::Box OutsideWorld::FormPanel(glm::vec2 screen) {
    glm::vec2 size(std::min(screen.x * 0.9f, screen.y * 1.1f), std::min(screen.y * 0.8f, screen.x * 0.6f));
    glm::vec2 min = glm::floor((screen - size) * 0.5f);
    return {min, min + size};
}

// Two equal buttons share the panel's width with three equal gaps. In a panel 1188 wide starting
// at x 366, the gap is 59.4 and each button 504.9, so index 1 runs from 989.7 to 1494.6, one gap
// short of the right edge.
OutsideWorld::Box OutsideWorld::FormChoice(int index, glm::vec2 screen) {
    Box panel = FormPanel(screen);
    glm::vec2 size = panel.max - panel.min;
    float gap = size.x * 0.05f, h = size.y * 0.15f;
    float w = (size.x - gap * 3) * 0.5f;
    float x = panel.min.x + gap + static_cast<float>(index) * (w + gap);
    float y = panel.max.y - gap - h;
    return {{x, y}, {x + w, y + h}};
}

// A banner with no area is skipped, as its border and text have minimum sizes and would still be
// drawn.
void OutsideWorld::PaintBanner(ImDrawList& list, const ShownBanner& b, glm::vec2 screen, UiPainter& painter) const {
    if (b.size.x <= 0 || b.size.y <= 0) return;
    Box at = BannerPlace(b.position, b.size, screen);
    list.AddRectFilled(Im(at.min), Im(at.max), IM_COL32(248, 248, 250, 255));
    list.AddRect(Im(at.min), Im(at.max), IM_COL32(66, 133, 244, 255), 0, 0, std::max(2.0f, b.size.y * 0.03f));
    // The "Ad" badge in the upper-left corner, as test ads carry it.
    float badge = std::clamp(b.size.y * 0.22f, 10.0f, 24.0f);
    list.AddRectFilled(Im(at.min), Im(at.min + glm::vec2(badge * 1.8f, badge)), IM_COL32(251, 188, 5, 255));
    painter.TextInBox(list, "Ad", at.min, at.min + glm::vec2(badge * 1.8f, badge), badge * 0.8f,
                      static_cast<int>(TextAnchor::MiddleCenter), glm::vec4(1), true);
    // The text follows the tighter of height and width: for 320 x 50 the candidates are 14 and
    // 22.4, so 14 is used. The label sits above the middle line and the adapter below it.
    float size = std::clamp(std::min(b.size.y * 0.28f, b.size.x * 0.07f), 8.0f, 40.0f);
    glm::vec2 mid = (at.min + at.max) * 0.5f;
    const glm::vec4 ink(0.13f, 0.13f, 0.16f, 1), grey(0.4f, 0.4f, 0.45f, 1);
    painter.TextInBox(list, b.label, {at.min.x, mid.y - size * 1.2f}, {at.max.x, mid.y}, size,
                      static_cast<int>(TextAnchor::LowerCenter), ink, true);
    // The adapter's class name without its package, so that it fits a banner's line.
    std::string adapter = b.adapter.substr(b.adapter.find_last_of('.') + 1);
    // Without a dot, find_last_of returns npos, and npos + 1 wraps to 0, so the whole name is
    // kept; "a.b.C" becomes "C".
    painter.TextInBox(list, adapter.empty() ? "test banner" : "served by " + adapter, {at.min.x, mid.y + 2},
                      {at.max.x, mid.y + size * 1.2f}, size * 0.75f, static_cast<int>(TextAnchor::UpperCenter), grey,
                      false);
}

void OutsideWorld::PaintForm(ImDrawList& list, glm::vec2 screen, UiPainter& painter) const {
    // The shade covers the full screen because Press swallows presses everywhere while the form is
    // up.
    list.AddRectFilled(ImVec2(0, 0), Im(screen), IM_COL32(0, 0, 0, 150));
    Box panel = FormPanel(screen);
    glm::vec2 size = panel.max - panel.min;
    list.AddRectFilled(Im(panel.min), Im(panel.max), IM_COL32(255, 255, 255, 255), size.y * 0.03f);
    const glm::vec4 ink(0.12f, 0.12f, 0.15f, 1), grey(0.35f, 0.35f, 0.4f, 1);
    float pad = size.x * 0.05f, title = std::max(14.0f, size.y * 0.075f), body = std::max(11.0f, size.y * 0.045f);
    glm::vec2 at = panel.min + glm::vec2(pad, pad);
    painter.TextInBox(list, "This app asks for your consent to use your personal data", at,
                      {panel.max.x - pad, at.y + title * 2.6f}, title, static_cast<int>(TextAnchor::UpperLeft), ink,
                      true);
    at.y += title * 2.8f;
    // The text box ends one pad above the buttons, so its lower edge follows FormChoice if that
    // layout changes.
    painter.TextInBox(list,
                      "The app and its partners may store and access information on your device, such as cookies "
                      "and device identifiers, to show you personalised ads and to measure them. You can change "
                      "your choice later in the app's settings.",
                      at, {panel.max.x - pad, FormChoice(0, screen).min.y - pad}, body,
                      static_cast<int>(TextAnchor::UpperLeft), grey, false);
    const char* labels[2] = {"Consent", "Do not consent"};
    for (int i = 0; i < 2; ++i) {
        // The index order is shared with Press: 0 accepts and 1 rejects, so the labels must keep
        // this order.
        Box b = FormChoice(i, screen);
        float h = b.max.y - b.min.y;
        if (i == 0) list.AddRectFilled(Im(b.min), Im(b.max), IM_COL32(26, 115, 232, 255), h * 0.2f);
        else list.AddRect(Im(b.min), Im(b.max), IM_COL32(26, 115, 232, 255), h * 0.2f, 0, std::max(2.0f, h * 0.04f));
        painter.TextInBox(list, labels[i], b.min, b.max, h * 0.4f, static_cast<int>(TextAnchor::MiddleCenter),
                          i == 0 ? glm::vec4(1) : glm::vec4(0.1f, 0.45f, 0.91f, 1), true);
    }
}

// Reads the ad without a check, so it may be called only while one is set, as Paint ensures.
void OutsideWorld::PaintAd(ImDrawList& list, glm::vec2 screen, UiPainter& painter) const {
    const glm::vec4 white(1), grey(0.7f, 0.7f, 0.75f, 1);
    list.AddRectFilled(ImVec2(0, 0), Im(screen), IM_COL32(18, 20, 30, 255));
    float big = std::max(18.0f, screen.y * 0.06f), small = std::max(12.0f, screen.y * 0.03f);
    glm::vec2 mid = screen * 0.5f;
    // Centres one line across the screen from a given top edge. Bold is chosen by comparing the
    // size with big, so passing exactly that variable is what makes a heading.
    auto line = [&](const std::string& text, float y, float size, glm::vec4 color) {
        painter.TextInBox(list, text, {0, y}, {screen.x, y + size * 1.3f}, size,
                          static_cast<int>(TextAnchor::MiddleCenter), color, size == big);
    };
    line(KindName(static_cast<ads::AdFormat>(ad->format)), mid.y - big * 2.5f, big, white);
    line(ad->adapter.empty() ? "test ad" : "served by " + ad->adapter, mid.y - big * 0.8f, small, grey);
    line("ad unit " + ad->adUnitId, mid.y - big * 0.8f + small * 1.5f, small, grey);
    if (ad->rewardAfter >= 0) {
        std::string reward = "Reward: " + Number(ad->rewardAmount) + " " + ad->rewardType;
        // Rounding up keeps the countdown from showing 0 early: a delay of 5 with 2.3 seconds on
        // screen reads "in 3 s", and at 5 it changes to "earned".
        double left = ad->rewardAfter - ad->seconds;
        reward += left > 0 ? " in " + Number(std::ceil(left)) + " s" : " earned";
        line(reward, mid.y + big, small * 1.3f, glm::vec4(1, 0.85f, 0.3f, 1));
    }
    line("Tap the ad to visit the advertiser", screen.y - small * 3, small, grey);
    Box close = CloseControl(screen);
    // This must stay the same test as in Press, or the cross would show while a press on it still
    // counted as a tap on the ad.
    if (ad->seconds >= ad->closableAfter) {
        list.AddRectFilled(Im(close.min), Im(close.max), IM_COL32(240, 240, 245, 255), 6);
        glm::vec2 c = (close.min + close.max) * 0.5f;
        float r = (close.max.y - close.min.y) * 0.25f;
        list.AddLine(ImVec2(c.x - r, c.y - r), ImVec2(c.x + r, c.y + r), IM_COL32(20, 20, 30, 255), 4);
        list.AddLine(ImVec2(c.x - r, c.y + r), ImVec2(c.x + r, c.y - r), IM_COL32(20, 20, 30, 255), 4);
    } else {
        // Until then the seconds left stand where the cross will appear.
        painter.TextInBox(list, Number(std::ceil(ad->closableAfter - ad->seconds)), close.min, close.max, small,
                          static_cast<int>(TextAnchor::MiddleCenter), grey, false);
    }
}

// Later calls draw on top, so the ad hides the form and the form hides banners; messages come last
// and stay readable over all of them.
void OutsideWorld::Paint(ImDrawList& list, glm::vec2 screen, UiPainter& painter) {
    for (const ShownBanner& b : banners) PaintBanner(list, b, screen, painter);
    if (formUp) PaintForm(list, screen, painter);
    if (ad) PaintAd(list, screen, painter);
    // The oldest message sits lowest and newer ones stack upwards. When it expires, the others
    // move down.
    float y = screen.y * 0.82f;
    for (const Message& m : messages) {
        float size = std::max(12.0f, screen.y * 0.028f);
        // The text is measured with the same font and size it is drawn with, or the backing box
        // would not fit it.
        ImFont* font = painter.regular ? painter.regular : ImGui::GetFont();
        ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, m.text.c_str());
        float x = (screen.x - extent.x) * 0.5f;
        list.AddRectFilled(ImVec2(x - size, y - size * 0.5f), ImVec2(x + extent.x + size, y + extent.y + size * 0.5f),
                           IM_COL32(0, 0, 0, 200), size * 0.5f);
        list.AddText(font, size, ImVec2(x, y), IM_COL32(255, 255, 255, 255), m.text.c_str());
        // Each box reaches half a text size beyond its text at the top and bottom, so this step
        // leaves a gap of one text size between boxes.
        y -= extent.y + size * 2;
    }
}

bool OutsideWorld::Press(glm::vec2 point, glm::vec2 screen) {
    // The ad is drawn over the form, so it takes the press first.
    if (ad && sdk) {
        // A press on the countdown before the ad may be closed counts as a tap on the ad, like
        // anywhere else on the panel.
        if (CloseControl(screen).Contains(point) && ad->seconds >= ad->closableAfter) sdk->CloseAdOnScreen();
        else sdk->ClickAdOnScreen();
        return true;
    }
    if (formUp && consentSdk) {
        if (FormChoice(0, screen).Contains(point)) consentSdk->AnswerForm(consent::ConsentConfig::Choice::Accept);
        else if (FormChoice(1, screen).Contains(point)) consentSdk->AnswerForm(consent::ConsentConfig::Choice::Reject);
        // Presses beside the buttons are taken too, so nothing reaches the game under the form.
        return true;
    }
    // Banners and messages take no presses, so a point over them is left to the caller.
    return false;
}

}  // namespace engine
