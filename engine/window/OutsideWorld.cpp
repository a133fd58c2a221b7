#include "engine/window/OutsideWorld.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>

#include "engine/core/Runtime.h"
#include "engine/services/Services.h"
#include "engine/services/ads/SimulatedAdsSdk.h"
#include "engine/services/platform/SystemLinkOpener.h"
#include "engine/ui/Text.h"
#include "engine/window/UiPainter.h"

namespace engine {
namespace {
constexpr double MessageSeconds = 4;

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

std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
}  // namespace

double OutsideWorld::MinimumSeconds(const ads::SimulatedAdsSdk& s, int format) {
    auto f = static_cast<ads::AdFormat>(format);
    // A rewarded ad may be closed at once, but then it gives nothing: its close control waits for
    // the reward; the others can be closed as soon as they are up.
    return Rewarded(f) ? std::max(0.0, s.FormatConfig(f).reward.afterSeconds) : 0.0;
}

OutsideWorld::Box OutsideWorld::CloseControl(glm::vec2 screen) {
    float size = std::max(48.0f, std::min(screen.x, screen.y) * 0.09f);
    return {{screen.x - size * 1.6f, size * 0.4f}, {screen.x - size * 0.4f, size * 1.4f}};
}

void OutsideWorld::Refresh(Runtime& runtime, double wallSeconds) {
    now = wallSeconds;
    sdk = nullptr;
    ad.reset();
    std::erase_if(messages, [&](const Message& m) { return m.until <= now; });
    if (!runtime.HasServices()) return;
    auto* services = dynamic_cast<Services*>(&runtime.Services());
    if (!services) return;
    sdk = dynamic_cast<ads::SimulatedAdsSdk*>(&services->Ads());
    if (sdk)
        if (auto shown = sdk->AdOnScreen()) {
            ShownAd a;
            a.format = static_cast<int>(shown->format);
            a.adUnitId = shown->adUnitId;
            a.adapter = shown->adapter;
            a.seconds = shown->secondsOnScreen;
            a.closableAfter = MinimumSeconds(*sdk, a.format);
            if (Rewarded(shown->format)) {
                auto reward = sdk->FormatConfig(shown->format).reward;
                a.rewardAmount = reward.amount;
                a.rewardType = reward.type;
                a.rewardAfter = reward.afterSeconds;
            }
            ad = a;
        }
    if (auto* links = dynamic_cast<SystemLinkOpener*>(&services->Links())) {
        std::vector<std::string> opened = links->Opened();
        for (size_t i = linksSeen; i < opened.size(); ++i)
            messages.push_back({"Would open " + opened[i], now + MessageSeconds});
        linksSeen = opened.size();
    }
}

void OutsideWorld::Paint(ImDrawList& list, glm::vec2 screen, UiPainter& painter) {
    const glm::vec4 white(1), grey(0.7f, 0.7f, 0.75f, 1);
    if (ad) {
        list.AddRectFilled(ImVec2(0, 0), ImVec2(screen.x, screen.y), IM_COL32(18, 20, 30, 255));
        float big = std::max(18.0f, screen.y * 0.06f), small = std::max(12.0f, screen.y * 0.03f);
        glm::vec2 mid = screen * 0.5f;
        auto line = [&](const std::string& text, float y, float size, glm::vec4 color) {
            painter.TextInBox(list, text, {0, y}, {screen.x, y + size * 1.3f}, size,
                              static_cast<int>(TextAnchor::MiddleCenter), color, size == big);
        };
        line(KindName(static_cast<ads::AdFormat>(ad->format)), mid.y - big * 2.5f, big, white);
        line(ad->adapter.empty() ? "test ad" : "served by " + ad->adapter, mid.y - big * 0.8f, small, grey);
        line("ad unit " + ad->adUnitId, mid.y - big * 0.8f + small * 1.5f, small, grey);
        if (ad->rewardAfter >= 0) {
            std::string reward = "Reward: " + Number(ad->rewardAmount) + " " + ad->rewardType;
            double left = ad->rewardAfter - ad->seconds;
            reward += left > 0 ? " in " + Number(std::ceil(left)) + " s" : " earned";
            line(reward, mid.y + big, small * 1.3f, glm::vec4(1, 0.85f, 0.3f, 1));
        }
        line("Tap the ad to visit the advertiser", screen.y - small * 3, small, grey);
        Box close = CloseControl(screen);
        if (ad->seconds >= ad->closableAfter) {
            list.AddRectFilled(ImVec2(close.min.x, close.min.y), ImVec2(close.max.x, close.max.y), IM_COL32(240, 240, 245, 255), 6);
            glm::vec2 c = (close.min + close.max) * 0.5f;
            float r = (close.max.y - close.min.y) * 0.25f;
            list.AddLine(ImVec2(c.x - r, c.y - r), ImVec2(c.x + r, c.y + r), IM_COL32(20, 20, 30, 255), 4);
            list.AddLine(ImVec2(c.x - r, c.y + r), ImVec2(c.x + r, c.y - r), IM_COL32(20, 20, 30, 255), 4);
        } else {
            painter.TextInBox(list, Number(std::ceil(ad->closableAfter - ad->seconds)), close.min, close.max, small,
                              static_cast<int>(TextAnchor::MiddleCenter), grey, false);
        }
    }
    float y = screen.y * 0.82f;
    for (const Message& m : messages) {
        float size = std::max(12.0f, screen.y * 0.028f);
        ImFont* font = painter.regular ? painter.regular : ImGui::GetFont();
        ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, m.text.c_str());
        float x = (screen.x - extent.x) * 0.5f;
        list.AddRectFilled(ImVec2(x - size, y - size * 0.5f), ImVec2(x + extent.x + size, y + extent.y + size * 0.5f),
                           IM_COL32(0, 0, 0, 200), size * 0.5f);
        list.AddText(font, size, ImVec2(x, y), IM_COL32(255, 255, 255, 255), m.text.c_str());
        y -= extent.y + size * 2;
    }
}

bool OutsideWorld::Press(glm::vec2 point, glm::vec2 screen) {
    if (!ad || !sdk) return false;
    if (CloseControl(screen).Contains(point) && ad->seconds >= ad->closableAfter) sdk->CloseAdOnScreen();
    else sdk->ClickAdOnScreen();
    return true;
}

}  // namespace engine
