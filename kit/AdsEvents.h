#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

namespace kit {

// Relays the moments of its object's life, trigger contacts of one tag, an animation's end and a
// delay to event lists bound in the scene, and can switch its own object off after a second
// delay. Both delays count game seconds, start once at the first frame (the delayed event's
// first) and die with the object's switching off or destruction.
class AdsEvents : public engine::Component {
public:
    bool DisableOrNot = false;    // switch the own object off after TimeToDisable
    float TimeToDisable = 5;      // game seconds
    float DelayEventTime = 5;     // game seconds before EventAfterTime
    std::string TriggerTagToDetect = "Player";  // exact, case-sensitive
    engine::Event<> CreationEvent;
    engine::Event<> StartedEvent;
    engine::Event<> EnabledEvent;
    engine::Event<> DisabledEvent;
    engine::Event<> DestroyedEvent;
    engine::Event<> TagEnterEvent;
    engine::Event<> EventAfterTime;
    engine::Event<> TagExitEvent;
    engine::Event<> onAnimationEndEvent;

    // Raises onAnimationEndEvent; for an animation's end event.
    void AnimationEndEvent();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<AdsEvents>& t) {
        t.Field("DisableOrNot", &AdsEvents::DisableOrNot)
            .Field("TimeToDisable", &AdsEvents::TimeToDisable)
            .Field("DelayEventTime", &AdsEvents::DelayEventTime)
            .Field("TriggerTagToDetect", &AdsEvents::TriggerTagToDetect)
            .Field("CreationEvent", &AdsEvents::CreationEvent)
            .Field("StartedEvent", &AdsEvents::StartedEvent)
            .Field("EnabledEvent", &AdsEvents::EnabledEvent)
            .Field("DisabledEvent", &AdsEvents::DisabledEvent)
            .Field("DestroyedEvent", &AdsEvents::DestroyedEvent)
            .Field("TagEnterEvent", &AdsEvents::TagEnterEvent)
            .Field("EventAfterTime", &AdsEvents::EventAfterTime)
            .Field("TagExitEvent", &AdsEvents::TagExitEvent)
            .Field("onAnimationEndEvent", &AdsEvents::onAnimationEndEvent)
            .Op("AnimationEndEvent", &AdsEvents::AnimationEndEvent);
    }

private:
    engine::Routine PerformActionAfterTime();
    engine::Routine DisableThisObject();
};

}  // namespace kit
