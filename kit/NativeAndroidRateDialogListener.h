#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace kit {

// Runs the star-rating dialog made from the rate dialog templates. The game stands still while
// the dialog is open; a rating of 3 or more marks the app as rated and starts the in-app review
// on the ad controller's InappReviewManager. Star buttons pass their star object, whose name is
// the rating it gives ("1" to "5").
class NativeAndroidRateDialogListener : public engine::Component {
public:
    static constexpr int MinStars = 1;
    static constexpr int MaxStars = 5;
    static constexpr int RatedFrom = 3;

    std::shared_ptr<engine::Sprite> passiveStar;
    std::shared_ptr<engine::Sprite> activeStar;
    engine::Ref<engine::Text> title;
    std::vector<engine::Ref<engine::Image>> stars;  // in display order
    engine::Ref<engine::GameObject> finalPanel;     // shown once a rating of 3 or more was tapped
    engine::Ref<engine::Button> rateButton;
    engine::Ref<engine::Button> exitButton;
    int index = 1;  // the rating of the last accepted star

    void Start() override;

    void starsClicked(engine::GameObject* starIndex);
    void rateInStoreClicked();
    void laterBtnClicked();

    static void Reflect(engine::TypeBuilder<NativeAndroidRateDialogListener>& t) {
        using L = NativeAndroidRateDialogListener;
        t.Field("passiveStar", &L::passiveStar)
            .Field("activeStar", &L::activeStar)
            .Field("title", &L::title)
            .Field("stars", &L::stars)
            .Field("finalPanel", &L::finalPanel)
            .Field("rateButton", &L::rateButton)
            .Field("exitButton", &L::exitButton)
            .Op("starsClicked", &L::starsClicked)
            .Op("rateInStoreClicked", &L::rateInStoreClicked)
            .Op("laterBtnClicked", &L::laterBtnClicked);
    }
};

}  // namespace kit
