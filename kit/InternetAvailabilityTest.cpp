/*
 * Starts a connection check through Network and writes the answer it calls back with into two
 * texts.
 */
#include "kit/InternetAvailabilityTest.h"

#include "kit/Network.h"

namespace kit::CorvelindInternetAvailability {

const char* ConnectionResultName(ConnectionResult result) {
    switch (result) {
        case ConnectionResult::Working: return "Working";
        case ConnectionResult::NetorkCardDisabled: return "NetorkCardDisabled";
        case ConnectionResult::CannotReachWebsite: return "CannotReachWebsite";
    }
    // Reached only by a value outside the three named ones.
    return "";
}

void InternetAvailabilityTest::CheckConnection() {
    // The callback holds a Ref and tests it before use, so an answer that comes after this
    // component is gone is dropped.
    engine::Ref<InternetAvailabilityTest> self(this);
    Network::IsAvailable([self](ConnectionResult answer) {
        if (self) self->OnAnswer(answer);
    });
}

void InternetAvailabilityTest::OnAnswer(ConnectionResult answer) {
    if (result)
        result->text = answer == ConnectionResult::Working ? "Network connection is available" : "Network is not reachable";
    if (message) message->text = ConnectionResultName(answer);
}

}  // namespace kit::CorvelindInternetAvailability
