/*
 * Draws a bordered backdrop with an "AD" label for up to three kinds of banner, in immediate mode.
 * The size methods only store a width and height; on the next OnGUI pass that finds both above
 * zero, DrawSlot builds the texture, adds a margin to the stored size and fixes the position, once
 * per texture. A dropped texture is thus the signal to rebuild, and a zero size the signal not to
 * draw. Separately, Refresh keeps the last measured safe area, which one of the anchors reads.
 * Nothing is drawn without an AdController instance whose background switch is on.
 */
#include "kit/BannerBgManager.h"

#include <charconv>
#include <string>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/ads/BannerView.h"
#include "engine/services/device/DeviceInfo.h"
#include "kit/KitServices.h"

namespace kit {
namespace {

using BannerAdTypes = AdController::BannerAdTypes;
using BannerAnchor = AdController::BannerAnchor;

// The surface the GUI draws on, in whole pixels.
glm::ivec2 ScreenSize() { return glm::ivec2(engine::Input::ScreenSize()); }

// The shortest text that reads back as the same float ("1920", "24.5").
std::string Number(float value) {
    // The shortest form of a float fits well within 32 characters, so the error code is not looked
    // at; to_chars writes no terminator, hence the end pointer.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

bool HasSmartbanner() {
    const AdController* c = AdController::instance.Get();
    return c && c->HasSmartbanner;
}

}  // namespace

// One slot's fields, so that the rules are written once for the three kinds.
struct BannerBgManager::Slot {
    // References into the manager, so a write through a Slot changes the manager's own fields, and
    // a Slot must not outlive it.
    std::shared_ptr<engine::Texture>& texture;
    float& width;
    float& height;
    float& defaultWidth;
    float& defaultHeight;
    const glm::vec4& color;
    const glm::vec4& borderColor;
    BannerPositionValues& pos;
    bool& show;
};

// The initialisers are matched to Slot's fields by position. Width, height and their defaults are
// all float references, so swapping two of them would still compile. An unlisted type shares the
// BANNER fields.
BannerBgManager::Slot BannerBgManager::SlotOf(BannerAdTypes type) {
    switch (type) {
        case BannerAdTypes::ADAPTIVE:
            return {adaptiveTexture,      adaptiveBannerWidht, adaptiveBannerHeight, defaultAdaptiveWidht,
                    defaultAdaptiveHeight, adaptiveColor,      adaptiveBorderColor,  adaptivePos,
                    showAdaptiveBg};
        case BannerAdTypes::NATIVE:
            return {nativeTexture, nativeWidht, nativeHeight,      defaultNativeWidht, defaultNativeHeight,
                    nativeColor,   nativeBorderColor, nativePos, showNativeBg};
        case BannerAdTypes::BANNER:
        default:
            return {bannerTexture, bannerWidht,       bannerHeight, defaultBannerWidht, defaultBannerHeight,
                    BannerColor,   bannerBorderColor, bannerPos,    showBannerBg};
    }
}

void BannerBgManager::Reflect(engine::TypeBuilder<BannerBgManager>& t) {
    t.Field("ScreenSafeArea", &BannerBgManager::ScreenSafeArea)
        .Field("BannerColor", &BannerBgManager::BannerColor)
        .Field("bannerBorderColor", &BannerBgManager::bannerBorderColor)
        .Field("adaptiveColor", &BannerBgManager::adaptiveColor)
        .Field("adaptiveBorderColor", &BannerBgManager::adaptiveBorderColor)
        .Field("nativeColor", &BannerBgManager::nativeColor)
        .Field("nativeBorderColor", &BannerBgManager::nativeBorderColor)
        .Field("adLabelColor", &BannerBgManager::adLabelColor)
        .Field("borderWidth", &BannerBgManager::borderWidth)
        .Field("label_Widht", &BannerBgManager::label_Widht)
        .Field("label_Height", &BannerBgManager::label_Height)
        .Field("label_FontSize", &BannerBgManager::label_FontSize)
        .Field("Logging", &BannerBgManager::Logging);
}

void BannerBgManager::Awake() {
    engine::Runtime::Current().System<engine::ImmediateGui>();
    ConformX = false;
    ConformY = false;
    Refresh();
}

void BannerBgManager::Update() { Refresh(); }

// Sizes

void BannerBgManager::SetDefaultSize(BannerAdTypes type) {
    // The constants are lengths at 160 dpi, scaled to the device: at 320 dpi a plain banner is 320
    // * 290 / 160 = 580 by 60 pixels, an adaptive one is 40 high and a native one 540 by 460.
    // These are sizes before DrawSlot's margin. Every height depends on the dpi, so a dpi of 0
    // gives a zero height and OnGUI skips the slot.
    const float dpi = KitServices::Device().Dpi();
    const auto screenWidth = static_cast<float>(ScreenSize().x);
    Slot slot = SlotOf(type);
    switch (type) {
        case BannerAdTypes::BANNER:
            slot.defaultWidth = HasSmartbanner() ? screenWidth : dpi * 290 / 160;
            slot.defaultHeight = dpi * 30 / 160;
            break;
        case BannerAdTypes::ADAPTIVE:
            slot.defaultWidth = screenWidth;
            slot.defaultHeight = dpi * 20 / 160;
            break;
        case BannerAdTypes::NATIVE:
            slot.defaultWidth = HasSmartbanner() ? screenWidth : dpi * 270 / 160;
            slot.defaultHeight = dpi * 230 / 160;
            break;
        default: return;
    }
    slot.width = slot.defaultWidth;
    slot.height = slot.defaultHeight;
}

void BannerBgManager::SetSizeFromView(BannerAdTypes type, const engine::ads::BannerView& view) {
    Slot slot = SlotOf(type);
    // Without this DrawSlot would go on using the old texture and position, and would not add its
    // margin to the new size.
    slot.texture.reset();
    const float width = view.GetWidthInPixels(), height = view.GetHeightInPixels();
    // Written so that a size that is not a number counts as none too.
    if (!(width > 0 && height > 0)) {
        SetDefaultSize(type);
        return;
    }
    slot.width = width;
    slot.height = height;
}

void BannerBgManager::Remove(BannerAdTypes type) {
    Slot slot = SlotOf(type);
    slot.texture.reset();
    slot.width = 0;
    slot.height = 0;
}

void BannerBgManager::SetDefaultBannerSize() { SetDefaultSize(BannerAdTypes::BANNER); }
void BannerBgManager::SetDefaultAdaptiveBannerSize() { SetDefaultSize(BannerAdTypes::ADAPTIVE); }
void BannerBgManager::SetDefaultNativeSize() { SetDefaultSize(BannerAdTypes::NATIVE); }
void BannerBgManager::SetBannerSize(const engine::ads::BannerView& view) {
    SetSizeFromView(BannerAdTypes::BANNER, view);
}
void BannerBgManager::SetAdaptivBannerSize(const engine::ads::BannerView& view) {
    SetSizeFromView(BannerAdTypes::ADAPTIVE, view);
}
void BannerBgManager::SetNativeSize(const engine::ads::BannerView& view) {
    SetSizeFromView(BannerAdTypes::NATIVE, view);
}
void BannerBgManager::DestroyBannerBG() { Remove(BannerAdTypes::BANNER); }
void BannerBgManager::DestroyAdaptiveBannerBG() { Remove(BannerAdTypes::ADAPTIVE); }
void BannerBgManager::DestroyNativeG() { Remove(BannerAdTypes::NATIVE); }

// Drawing

void BannerBgManager::OnGUI() {
    // DrawSlot dereferences the instance without a check of its own and relies on this one.
    const AdController* controller = AdController::instance.Get();
    if (!controller || !controller->showBannerBackground) return;
    showBannerBg = bannerWidht > 0 && bannerHeight > 0;
    showAdaptiveBg = adaptiveBannerWidht > 0 && adaptiveBannerHeight > 0;
    showNativeBg = nativeWidht > 0 && nativeHeight > 0;
    // A backdrop the controller added itself has no helper: the screen's own safe area serves.
    SafeAreaRect = ScreenSafeArea ? ScreenSafeArea->GetSafeArea() : GetSafeArea();

    engine::GuiStyle style;
    style.bold = true;
    style.textColor = adLabelColor;
    style.fontSize = label_FontSize;
    if (showBannerBg) DrawSlot(BannerAdTypes::BANNER, style);
    if (showAdaptiveBg) DrawSlot(BannerAdTypes::ADAPTIVE, style);
    if (showNativeBg) DrawSlot(BannerAdTypes::NATIVE, style);
}

void BannerBgManager::DrawSlot(BannerAdTypes type, const engine::GuiStyle& style) {
    const AdController& controller = *AdController::instance.Get();
    const glm::ivec2 screen = ScreenSize();
    const bool adaptive = type == BannerAdTypes::ADAPTIVE;
    Slot slot = SlotOf(type);
    // The margin goes into the stored size itself, so it must be added just once per texture;
    // outside this block the backdrop would grow on each pass. A 580 by 60 banner becomes 610 by
    // 80; an adaptive one 40 high becomes 70 high and takes the current screen width.
    if (!slot.texture) {
        if (adaptive) {
            slot.width = static_cast<float>(screen.x);
            slot.height += 30;
        } else {
            slot.width += 30;
            slot.height += 20;
        }
        // The casts cut off fractions: at 420 dpi the default banner is 761.25 + 30 = 791.25 wide
        // and gets a 791 pixel texture. Non-adaptive slots are drawn at the texture's size,
        // adaptive ones at the stored height.
        slot.texture = BuildTexture(static_cast<int>(slot.width), static_cast<int>(slot.height), slot.color,
                                    slot.borderColor, adaptive ? 1 : borderWidth);
        // The anchor is read only here, so a changed one takes effect when the texture is next
        // rebuilt.
        const BannerAnchor anchor = type == BannerAdTypes::BANNER ? controller.banner_Position
                                    : adaptive                    ? controller.adaptiveBannerPosition
                                                                  : controller.nativebannerPosition;
        slot.pos = GetBannerPosition(anchor, *slot.texture, false, type);
        slot.texture->Apply();
    }
    const engine::Texture& texture = *slot.texture;
    const float label_w = static_cast<float>(label_Widht), label_h = static_cast<float>(label_Height);
    if (adaptive) {
        // Always as wide as the screen is now; never shifted by the safe area.
        engine::Gui::DrawTexture({slot.pos.posX, slot.pos.posY, static_cast<float>(screen.x), slot.height},
                                 slot.texture, false);
        engine::Gui::Label({slot.pos.labelX, slot.pos.labelY, label_w, label_h}, "AD", style);
        return;
    }
    // Zero when the safe area is as wide as the screen; a 2400 pixel screen with a 2300 pixel safe
    // area gives 100. Backdrop and label move by the same amount, which keeps the label in place
    // on the backdrop.
    const float shift = static_cast<float>(screen.x) - SafeAreaRect.width;
    engine::Gui::DrawTexture({slot.pos.posX + shift, slot.pos.posY, static_cast<float>(texture.Width()),
                              static_cast<float>(texture.Height())},
                             slot.texture, false);
    engine::Gui::Label({slot.pos.labelX + shift, slot.pos.labelY, label_w, label_h}, "AD", style);
}

// Filled, with `borderWidth` rows at the top and bottom and `sideBorder` columns at each side.
std::shared_ptr<engine::Texture> BannerBgManager::BuildTexture(int width, int height, const glm::vec4& fill,
                                                               const glm::vec4& border, int sideBorder) const {
    auto texture = std::make_shared<engine::Texture>(width, height, fill);
    texture->name = "BannerBackdrop";
    for (int y = 0; y < texture->Height(); ++y)
        for (int x = 0; x < texture->Width(); ++x) {
            // For a 610 by 80 texture with both borders 2, columns 0, 1, 608 and 609 and rows 0,
            // 1, 78 and 79 are edge. A border of 0 matches no pixel.
            const bool edge = x < sideBorder || x >= texture->Width() - sideBorder || y < borderWidth ||
                              y >= texture->Height() - borderWidth;
            if (edge) texture->SetPixel(x, y, border);
        }
    return texture;
}

// Only the placement from the screen alone exists; the drawing pass never asks for the other.
BannerPositionValues BannerBgManager::GetBannerPosition(BannerAnchor pos, const engine::Texture& texture,
                                                        bool /*applySafeArea*/, BannerAdTypes type) const {
    // Y grows downwards: Top is 0 and Bottom is H - th. Centring halves each whole number
    // separately, so W 1080 and tw 611 give 540 - 305 = 235. Labels are placed relative to the
    // backdrop's corner.
    const glm::ivec2 screen = ScreenSize();
    const int W = screen.x, H = screen.y, tw = texture.Width(), th = texture.Height();
    const int bw = borderWidth, lw = label_Widht, fs = label_FontSize;
    float posX = 0, posY = 0, labelX = 0, labelY = 0;
    switch (pos) {
        case BannerAnchor::Top:
            posX = static_cast<float>(W / 2 - tw / 2);
            posY = 0;
            labelX = posX + static_cast<float>(tw - lw);
            labelY = posY + static_cast<float>(th - bw - fs);
            break;
        case BannerAnchor::Bottom:
            posX = static_cast<float>(W / 2 - tw / 2);
            posY = static_cast<float>(H - th);
            labelX = posX + static_cast<float>(tw - lw);
            labelY = posY + static_cast<float>(bw);
            break;
        case BannerAnchor::TopLeft:
            posX = 0;
            posY = 0;
            labelX = posX + static_cast<float>(tw - lw);
            labelY = posY + static_cast<float>(th - bw - 12);
            break;
        case BannerAnchor::TopRight:
            posX = static_cast<float>(W - tw);
            posY = 0;
            labelX = posX + static_cast<float>(bw);
            labelY = posY + static_cast<float>(th - bw - fs);
            break;
        case BannerAnchor::BottomLeft:
            posX = 0;
            // This anchor alone is raised by the safe area's y, as last stored by Refresh.
            posY = static_cast<float>(H - th) - LastSafeArea.y;
            labelX = posX + static_cast<float>(tw - lw);
            labelY = posY + static_cast<float>(bw);
            break;
        case BannerAnchor::BottomRight:
            posX = static_cast<float>(W - tw);
            posY = static_cast<float>(H - th);
            labelX = posX + static_cast<float>(bw);
            labelY = posY + static_cast<float>(bw);
            break;
        case BannerAnchor::Center:
            posX = static_cast<float>(W / 2 - tw / 2);
            posY = static_cast<float>(H / 2 - th / 2);
            labelX = posX + static_cast<float>(tw - lw);
            labelY = posY + static_cast<float>(th - bw - fs);
            break;
        default: return {};
    }
    // A smart banner's default width is the screen's, and the margin makes it wider. With W 1080,
    // tw 1110, bw 2, lw 60 and fs 20, posX is -15 and the usual label would span 1035 to 1095,
    // past the screen edge; this formula puts it at 1013 to 1073.
    const bool centred = pos == BannerAnchor::Top || pos == BannerAnchor::Bottom || pos == BannerAnchor::Center;
    if (type == BannerAdTypes::BANNER && HasSmartbanner() && centred)
        labelX = posX + static_cast<float>(tw - (bw + lw + fs));
    // DrawSlot builds the adaptive texture as wide as the screen, so the anchors already give 0
    // there; this holds it to the left edge whatever texture is passed.
    if (type == BannerAdTypes::ADAPTIVE) posX = 0;
    return {posX, posY, labelX, labelY};
}

// Safe area

engine::ScreenRect BannerBgManager::GetSafeArea() const { return engine::SafeArea::Of(KitServices::Device()); }

void BannerBgManager::Refresh() {
    const engine::ScreenRect r = GetSafeArea();
    const glm::ivec2 screen = ScreenSize();
    const engine::ScreenOrientation orientation = KitServices::Device().Orientation();
    // Runs every frame, so an unchanged state must leave early; otherwise Logging would write a
    // line per frame.
    if (r == LastSafeArea && screen == LastScreenSize && orientation == LastOrientation) return;
    LastScreenSize = screen;
    LastOrientation = orientation;
    ApplySafeArea(r);
}

void BannerBgManager::ApplySafeArea(engine::ScreenRect r) {
    // Stored as measured, before the stretching below, because Refresh compares it with the next
    // raw measurement. Storing the stretched copy would make each frame look like a change on a
    // screen with insets.
    LastSafeArea = r;
    const glm::ivec2 screen = ScreenSize();
    // An axis that does not conform is reported at full extent: on a 1080 by 2400 screen, y 80 and
    // height 2200 become 0 and 2400.
    if (!ConformX) {
        r.x = 0;
        r.width = static_cast<float>(screen.x);
    }
    if (!ConformY) {
        r.y = 0;
        r.height = static_cast<float>(screen.y);
    }
    if (Logging)
        engine::Log::Info("New safe area applied to " + Name() + ": x=" + Number(r.x) + ", y=" + Number(r.y) +
                          ", w=" + Number(r.width) + ", h=" + Number(r.height) + " on full extents w=" +
                          std::to_string(screen.x) + ", h=" + std::to_string(screen.y));
}

}  // namespace kit
