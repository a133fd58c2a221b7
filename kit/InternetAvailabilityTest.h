#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"
#include "kit/ConnectionResult.h"

namespace kit::CorvelindInternetAvailability {

// A small screen that runs an internet check and shows its answer.
class InternetAvailabilityTest : public engine::Component {
public:
    engine::Ref<engine::Text> result;   // "Network connection is available" or "Network is not reachable"
    engine::Ref<engine::Text> message;  // the answer's value name

    void CheckConnection();

    static void Reflect(engine::TypeBuilder<InternetAvailabilityTest>& t) {
        t.Field("result", &InternetAvailabilityTest::result)
            .Field("message", &InternetAvailabilityTest::message)
            .Op("CheckConnection", &InternetAvailabilityTest::CheckConnection);
    }

private:
    void OnAnswer(ConnectionResult answer);
};

// The value's name as written in code ("Working", "NetorkCardDisabled", "CannotReachWebsite").
const char* ConnectionResultName(ConnectionResult result);

}  // namespace kit::CorvelindInternetAvailability
