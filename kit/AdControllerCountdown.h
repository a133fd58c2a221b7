#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"


namespace kit {

// A panel that counts down in real seconds each time its object is switched on, then switches
// itself off (or removes itself) and calls one operation of the ad controller: the pre-ad counter
// calls ShowAdAfterTheCounter, the ads-loading overlay DestroyAdsLoadingUI. Scene data says which.
class AdControllerCountdown : public engine::Component {
public:
    float seconds = 3;                // real seconds the panel stays up
    engine::Ref<engine::Text> label;  // shows the seconds left; may be empty
    std::string format = "{0}";       // "{0}" becomes the whole seconds left
    std::string operation;            // an AdController operation without argument
    bool destroyAtEnd = false;        // remove the object instead of switching it off

    void OnEnable() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<AdControllerCountdown>& t) {
        t.Field("seconds", &AdControllerCountdown::seconds)
            .Field("label", &AdControllerCountdown::label)
            .Field("format", &AdControllerCountdown::format)
            .Field("operation", &AdControllerCountdown::operation)
            .Field("destroyAtEnd", &AdControllerCountdown::destroyAtEnd);
    }

private:
    void ShowLeft(double left);
    double endsAt = 0;  // real time
    bool running = false;
};

}  // namespace kit
