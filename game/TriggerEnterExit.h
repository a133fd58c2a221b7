#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/world/Collider.h"

namespace game {

// Relays trigger contacts of objects with a given tag to event lists bound in the scene.
class TriggerEnterExit : public engine::Component {
public:
    engine::Event<> TagEnterEvent;
    engine::Event<> TagExitEvent;
    std::string EnterTag;  // the tag that counts for entering
    std::string ExitTag;   // the tag that counts for leaving
    engine::Ref<engine::GameObject> contactObject;  // the object of the last counted entry or exit

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<TriggerEnterExit>& t) {
        t.Field("TagEnterEvent", &TriggerEnterExit::TagEnterEvent)
            .Field("TagExitEvent", &TriggerEnterExit::TagExitEvent)
            .Field("EnterTag", &TriggerEnterExit::EnterTag)
            .Field("ExitTag", &TriggerEnterExit::ExitTag)
            .Field("contactObject", &TriggerEnterExit::contactObject);
    }
};

}  // namespace game
