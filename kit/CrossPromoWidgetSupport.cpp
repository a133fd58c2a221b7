/*
 * Gives the cross-promotion widgets their shared tap action and their way of removing themselves
 * with a logged reason.
 */
#include "kit/CrossPromoWidgetSupport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/Services.h"
#include "engine/services/platform/LinkOpener.h"
#include "kit/CorvelindAnalysisManager.h"
#include "kit/CrossPromotionDialog.h"

namespace kit {

void CrossPromoWidgetSupport::OpenStorePage(const std::string& bundleId) {
    // Analytics is optional here: without its manager the tap goes uncounted but the store link
    // still opens.
    if (CorvelindAnalysisManager::Instance) CorvelindAnalysisManager::Instance->AdAnalysis("CP_WIDGET");
    engine::Services::Current().Links().OpenUrl(CrossPromotionDialog::StoreLinkPrefix + bundleId);
}

void CrossPromoWidgetSupport::Remove(engine::Component& widget, const std::string& why) {
    // Logged before the destroy, since the line reads names from the widget and its object.
    engine::Log::Info(widget.TypeName() + " on " + widget.GetGameObject().Name() + ": " + why + "; the widget is removed");
    engine::Destroy(&widget.GetGameObject());
}

}  // namespace kit
