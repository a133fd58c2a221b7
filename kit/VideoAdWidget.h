#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"

namespace engine {
class VideoPlayer;
}

namespace kit {

// A promotional clip of one of the publisher's other apps, placed in a screen of the game and
// played through the engine's video player; when a clip ends the widget moves on to the next
// app, passing over installed ones. A tap sends "CP_WIDGET" and opens the app's store page. With
// no app left to promote it removes its own object. A clip that is missing or cannot be played is
// logged and the widget moves on about a second later. Main thread only.
class VideoAdWidget : public engine::Component {
public:
    struct CustomVideoWidget {
        std::string videoClip;  // the clip asset: clips/<videoClip>.clip.json
        std::string bundleId;   // Android package identifier
        std::string appId;      // not read

        static void Reflect(engine::TypeBuilder<CustomVideoWidget>& t) {
            t.Field("videoClip", &CustomVideoWidget::videoClip)
                .Field("bundleId", &CustomVideoWidget::bundleId)
                .Field("appId", &CustomVideoWidget::appId);
        }
    };

    static constexpr float StartSeconds = 1.0f;  // real seconds from the start of playback to the ad area

    static inline std::int32_t customWidetSequence = 0;  // the rotation, shared by every video widget; per process

    engine::Ref<engine::Button> clickableButton;  // editor
    engine::Ref<engine::GameObject> adAread;      // editor; shown while a clip is on
    engine::Ref<engine::GameObject> videoArea;    // editor; shown while a clip is on
    std::vector<CustomVideoWidget> customAds;     // editor
    std::string appId;  // package identifier of the app on show

    void Start() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<VideoAdWidget>& t) {
        t.Field("clickableButton", &VideoAdWidget::clickableButton)
            .Field("adAread", &VideoAdWidget::adAread)
            .Field("videoArea", &VideoAdWidget::videoArea)
            .Field("customAds", &VideoAdWidget::customAds)
            .Op("DownloadButtonClicked", &VideoAdWidget::DownloadButtonClicked);
    }

    void DownloadButtonClicked();

private:
    engine::Routine CreatingAdWidget();
    bool CreateNewVideo();  // false: nothing left to promote, the object is going
    void EnableDisbaleBanner(bool active);
    static engine::VideoPlayer& Player();

    std::string clipOnShow;  // for log lines
    int errorHandler = 0;    // the player's errorReceived handler, 0 when none
};

}  // namespace kit
