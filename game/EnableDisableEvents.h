#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"

namespace game {

// Relays the object's enabling and disabling to event lists bound in the scene.
class EnableDisableEvents : public engine::Component {
public:
    engine::Event<> EnabledEvent;   // raised each time the object is enabled
    engine::Event<> DisabledEvent;  // raised each time the object is disabled

    // Raises EnabledEvent; for other bindings.
    void ENABLE();
    // Raises DisabledEvent; for other bindings.
    void DISABLE();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<EnableDisableEvents>& t) {
        t.Field("EnabledEvent", &EnableDisableEvents::EnabledEvent)
            .Field("DisabledEvent", &EnableDisableEvents::DisabledEvent)
            .Op("ENABLE", &EnableDisableEvents::ENABLE)
            .Op("DISABLE", &EnableDisableEvents::DISABLE);
    }
};

}  // namespace game
