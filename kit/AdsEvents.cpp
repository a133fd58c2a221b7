/*
 * Forwards engine callbacks to event lists. Start raises its own event first and then launches the
 * timed routines, which run side by side; the switch-off routine is launched only if DisableOrNot
 * is set at that moment.
 */
#include "kit/AdsEvents.h"

#include "engine/core/GameObject.h"
#include "engine/world/Collider.h"

namespace kit {

void AdsEvents::AnimationEndEvent() { onAnimationEndEvent.Invoke(); }

void AdsEvents::Awake() { CreationEvent.Invoke(); }

void AdsEvents::OnEnable() { EnabledEvent.Invoke(); }

void AdsEvents::Start() {
    StartedEvent.Invoke();
    StartCoroutine(PerformActionAfterTime());
    if (DisableOrNot) StartCoroutine(DisableThisObject());
}

void AdsEvents::OnDisable() { DisabledEvent.Invoke(); }

void AdsEvents::OnDestroy() { DestroyedEvent.Invoke(); }

void AdsEvents::OnTriggerEnter(engine::Collider& other) {
    if (other.GetGameObject().CompareTag(TriggerTagToDetect)) TagEnterEvent.Invoke();
}

void AdsEvents::OnTriggerExit(engine::Collider& other) {
    if (other.GetGameObject().CompareTag(TriggerTagToDetect)) TagExitEvent.Invoke();
}

engine::Routine AdsEvents::PerformActionAfterTime() {
    co_await engine::WaitForSeconds{DelayEventTime};
    EventAfterTime.Invoke();
}

engine::Routine AdsEvents::DisableThisObject() {
    // With TimeToDisable 3 and DelayEventTime 5 the object goes off first, so EventAfterTime is
    // not raised.
    co_await engine::WaitForSeconds{TimeToDisable};
    GetGameObject().SetActive(false);
}

}  // namespace kit
