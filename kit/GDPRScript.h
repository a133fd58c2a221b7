#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/services/consent/ConsentForm.h"
#include "engine/services/consent/ConsentRequestParameters.h"
#include "engine/services/consent/FormError.h"

namespace kit {

// Asks the consent SDK for the user's consent once, before the first frame: updates the consent
// information, loads a form when one is available, shows it while consent is required, and asks
// the ad controller to initialise ads when the update or a load fails and after the user has
// dismissed the form (InitializeAds applies its own consent gate and runs once per process).
//
// The SDK answers on its own thread. Each answer is only handed to the main thread (in the order
// the answers came) and handled there, where the controller lives. The handling does not depend
// on this component: a scene change while the form is up still lets the answer run to its end.
class GDPRScript : public engine::Component {
public:
    // The hashed identifier of the developers' test device: the debug geography (the European
    // Economic Area) applies to it alone.
    std::string testDeviceHashedId = "6D0E3B1A94C27F58E1B9A03C4D7F2E65";

    void Start() override;

    // The request sent with every update: EEA debug geography for the test device, not under age.
    engine::consent::ConsentRequestParameters RequestParameters() const;
    // The form of the latest successful load (kept, shown only while consent is required).
    std::shared_ptr<engine::consent::ConsentForm> ConsentForm() const;

    static void Reflect(engine::TypeBuilder<GDPRScript>& t) {
        t.Field("testDeviceHashedId", &GDPRScript::testDeviceHashedId);
    }

private:
    struct Flow;
    std::shared_ptr<Flow> flow;
};

}  // namespace kit
