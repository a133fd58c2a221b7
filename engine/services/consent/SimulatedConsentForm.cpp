/*
 * Lets a form reach the core's ShowForm once; later calls get an InvalidOperation error through
 * the scheduler, not inside Show.
 */
#include "engine/services/consent/SimulatedConsentForm.h"

namespace engine::consent {

void SimulatedConsentForm::Show(std::function<void(std::optional<FormError>)> onDismissed) {
    core->Calls().Record("ConsentForm.Show");
    auto& scheduler = core->Scheduler();
    // The exchange tests and sets in one step, so of two concurrent calls one passes.
    if (shown.exchange(true)) {
        scheduler.Schedule(0, [onDismissed = std::move(onDismissed)] {
            if (onDismissed) onDismissed(FormError{FormError::InvalidOperation, "The consent form was already shown."});
        });
        return;
    }
    core->ShowForm(std::move(onDismissed));
}

}  // namespace engine::consent
