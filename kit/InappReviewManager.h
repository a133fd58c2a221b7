#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

namespace kit {

// The in-app review step that follows a good rating. It sits on the ad controller object; the
// routine only lets a moment of real time pass, since this build asks no store for a review.
class InappReviewManager : public engine::Component {
public:
    static constexpr float ReviewSeconds = 0.1f;  // real seconds

    engine::Routine requireRate();
    void showRateMenu();

    static void Reflect(engine::TypeBuilder<InappReviewManager>& t) {
        t.Op("showRateMenu", &InappReviewManager::showRateMenu);
    }
};

}  // namespace kit
