#pragma once
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/render/Texture.h"
#include "engine/services/device/SafeArea.h"
#include "engine/services/device/ScreenOrientation.h"
#include "engine/services/device/ScreenRect.h"
#include "engine/ui/ImmediateGui.h"
#include "kit/AdController.h"

namespace engine::ads {
class BannerView;
}

namespace kit {

// Where a slot's texture and its label go: top-left corners in GUI pixels (y down).
struct BannerPositionValues {
    float posX = 0, posY = 0;
    float labelX = 0, labelY = 0;
};

// The backdrop behind the three banner kinds, on the ad controller object: a filled, bordered
// rectangle a little larger than the banner with the label "AD" in an inner corner, or the same
// rectangle at a default size as a placeholder that keeps the banner's place while no banner
// can show. The controller keeps the sizes current; the component draws with the immediate-mode
// GUI while the controller's showBannerBackground is on. Sizes are GUI pixels. Main thread only.
class BannerBgManager : public engine::Component, public engine::GuiDrawer {
public:
    using BannerAdTypes = AdController::BannerAdTypes;
    using BannerAnchor = AdController::BannerAnchor;

    engine::Ref<engine::SafeArea> ScreenSafeArea;  // editor; without one the screen's own safe area serves
    engine::ScreenRect SafeAreaRect;               // read in the latest drawing pass; only its width is used
    std::shared_ptr<engine::Texture> adaptiveTexture, bannerTexture, nativeTexture;  // built by the next pass
    glm::vec4 BannerColor{0}, bannerBorderColor{0}, adaptiveColor{0}, adaptiveBorderColor{0}, nativeColor{0},
        nativeBorderColor{0}, adLabelColor{0};  // editor
    bool showBannerBg = false, showAdaptiveBg = false, showNativeBg = false;  // recomputed every pass
    // Current size of each slot; 0 means the slot is not drawn. Once the slot's texture is built
    // it includes the padding (30 wider and 20 higher; the adaptive slot: the screen's width, 30 higher).
    float bannerWidht = 0, bannerHeight = 0, adaptiveBannerWidht = 0, adaptiveBannerHeight = 0, nativeWidht = 0,
          nativeHeight = 0;
    float defaultBannerWidht = 0, defaultBannerHeight = 0, defaultAdaptiveWidht = 0, defaultAdaptiveHeight = 0,
          defaultNativeWidht = 0, defaultNativeHeight = 0;  // the latest default size of each slot
    int borderWidth = 3;                      // pixels
    int label_Widht = 20, label_Height = 20;  // pixels
    int label_FontSize = 12;                  // pixels; also in the label offsets
    BannerPositionValues bannerPos, adaptivePos, nativePos;  // fixed when the slot's texture is built
    engine::ScreenRect LastSafeArea{};
    glm::ivec2 LastScreenSize{0, 0};
    // No device reports "unknown", so the first refresh sees a change, as it would with the
    // auto-rotation value devices do not report either.
    engine::ScreenOrientation LastOrientation = engine::ScreenOrientation::Unknown;
    bool ConformX = true, ConformY = true;  // set false at creation
    bool Logging = false;                   // editor; log each safe-area change

    void Awake() override;
    void Update() override;
    void OnGUI() override;

    // Default sizes from the screen and its density: the placeholder. The slot's existing
    // texture stays on screen until a size from a view or a removal drops it.
    void SetDefaultBannerSize();
    void SetDefaultAdaptiveBannerSize();
    void SetDefaultNativeSize();
    // The view's size in pixels (its default size while the view reports none); the slot is
    // built anew by the next pass.
    void SetBannerSize(const engine::ads::BannerView& view);
    void SetAdaptivBannerSize(const engine::ads::BannerView& view);
    void SetNativeSize(const engine::ads::BannerView& view);
    void DestroyBannerBG();
    void DestroyAdaptiveBannerBG();
    void DestroyNativeG();

    static void Reflect(engine::TypeBuilder<BannerBgManager>& t);

private:
    struct Slot;
    Slot SlotOf(BannerAdTypes type);
    void SetDefaultSize(BannerAdTypes type);
    void SetSizeFromView(BannerAdTypes type, const engine::ads::BannerView& view);
    void Remove(BannerAdTypes type);
    void DrawSlot(BannerAdTypes type, const engine::GuiStyle& style);
    std::shared_ptr<engine::Texture> BuildTexture(int width, int height, const glm::vec4& fill, const glm::vec4& border,
                                                  int sideBorder) const;

    BannerPositionValues GetBannerPosition(BannerAnchor pos, const engine::Texture& texture, bool applySafeArea,
                                           BannerAdTypes type) const;
    void Refresh();
    engine::ScreenRect GetSafeArea() const;
    void ApplySafeArea(engine::ScreenRect r);
};

}  // namespace kit
