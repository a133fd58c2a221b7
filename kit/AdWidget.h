#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "kit/CrossPromoCreater.h"

namespace kit {

// A picture promoting one of the publisher's other apps, placed in a screen of the game. Every
// 61.2 s of real time it moves to the next app (the picture shows for 60 s of them), passing over
// installed apps; a tap sends "CP_WIDGET" and opens the app's store page. With no app left to
// promote it removes its own object. Main thread only.
//
// Card form (isCustomWidget false): the cross-promotion manager's cards, moving the same
// rotation as its dialog. Custom form: the widget's own pictures, on a rotation shared by every
// image widget of the process.
class AdWidget : public engine::Component {
public:
    struct CustomAdWidget {
        std::shared_ptr<engine::Sprite> adRender;
        std::string bundleId;  // Android package identifier
        std::string appId;     // not read

        static void Reflect(engine::TypeBuilder<CustomAdWidget>& t) {
            t.Field("adRender", &CustomAdWidget::adRender)
                .Field("bundleId", &CustomAdWidget::bundleId)
                .Field("appId", &CustomAdWidget::appId);
        }
    };

    static constexpr float ChooseSeconds = 0.2f;   // real seconds from a choice to the tap target
    static constexpr float ButtonSeconds = 1.0f;   // real seconds from the tap target to the picture
    static constexpr float PictureSeconds = 60.0f; // real seconds the picture shows

    static inline std::int32_t customWidetSequence = 0;  // the custom form's rotation; per process

    bool isCustomWidget = false;            // editor
    std::vector<CustomAdWidget> customAds;  // editor
    engine::Ref<engine::Image> renderImage;       // editor
    engine::Ref<engine::Button> clickableButton;  // editor
    engine::Ref<engine::Image> adLogo;            // editor
    engine::Ref<engine::Image> downloadButton;    // editor
    std::vector<std::shared_ptr<CrossPromoCreater>> crossPromos;  // the manager's cards, taken at the start
    std::string appId;  // package identifier of the app on show

    void Start() override;

    static void Reflect(engine::TypeBuilder<AdWidget>& t) {
        t.Field("isCustomWidget", &AdWidget::isCustomWidget)
            .Field("customAds", &AdWidget::customAds)
            .Field("renderImage", &AdWidget::renderImage)
            .Field("clickableButton", &AdWidget::clickableButton)
            .Field("adLogo", &AdWidget::adLogo)
            .Field("downloadButton", &AdWidget::downloadButton)
            .Op("DownloadButtonClicked", &AdWidget::DownloadButtonClicked);
    }

    void DownloadButtonClicked();

private:
    engine::Routine CreatingAdWidget();
    bool CreateNewAdWidget();  // false: nothing left to promote, the object is going
    void EnableDisbaleBanner(bool active);
    int EntryCount() const;
};

}  // namespace kit
