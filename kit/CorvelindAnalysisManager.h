#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace kit {

// The kit's analytics entry point. It lives from the kit's first scene for the whole process.
// Only the game's entry exists so far; the back ends and the ad reports come with the analytics
// work.
class CorvelindAnalysisManager : public engine::Component {
public:
    // The live manager; set when one is created, never cleared.
    static inline engine::Ref<CorvelindAnalysisManager> Instance;

    // A cloud event named `text`, without parameters (the game's button events). Virtual so that
    // a stand-in can take the events where no back end is wired.
    virtual void CustomEvent(const std::string& text);
    // Remote-configuration outcomes ("FETCH_COMPLETED", ...) and which device-settings JSON was kept
    // ("LOCAL_JSON", "ONLINE_JSON"): received, and recorded nowhere.
    void sendRemoteConfigAnalytics(const std::string&) {}
    void sendRemoteConfigDeviceAnalytics(const std::string&) {}

    void Awake() override;

    static void Reflect(engine::TypeBuilder<CorvelindAnalysisManager>& t) {
        t.Op("CustomEvent", &CorvelindAnalysisManager::CustomEvent);
    }
};

}  // namespace kit
