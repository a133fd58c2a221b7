/*
 * Gives components their shared behaviour by passing work on: names and transforms come from the
 * owning object, while coroutines and delayed invokes are kept by the current runtime, filed under
 * this component. Only the enabled flag is handled here.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Runtime.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return owner->GetTransform(); }

const std::string& Component::Name() const { return owner->Name(); }

void Component::SetEnabled(bool on) {
    if (enabled == on) return;
    enabled = on;
    // The flag changes in any case, but the runtime is told only for a live owner. The early
    // return above keeps repeated calls from notifying it twice.
    if (owner && owner->live && Runtime::HasCurrent()) Runtime::Current().OnEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const { return enabled && owner && owner->ActiveInHierarchy(); }

const TypeInfo* Component::Type() const {
    // The lookup by `kind` goes first; when it finds nothing, the object's actual class is looked
    // up through typeid.
    if (const TypeInfo* info = detail::InfoOfKind(kind)) return info;
    return Registry::Find(typeid(*this));
}

std::string Component::TypeName() const {
    if (const TypeInfo* t = Type()) return t->name;
    // An unregistered class still gets a readable name, taken from its C++ type.
    return detail::Demangle(typeid(*this).name());
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    return Runtime::Current().StartRoutine(*this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    // An empty handle is ignored.
    if (handle) Runtime::Current().StopRoutine(handle.id);
}

void Component::StopAllCoroutines() { Runtime::Current().StopRoutines(*this); }

void Component::Invoke(const std::string& operation, float seconds) {
    Runtime::Current().ScheduleInvoke(*this, operation, seconds);
}

void Component::CancelInvoke() { Runtime::Current().CancelInvokes(*this, nullptr); }

void Component::CancelInvoke(const std::string& operation) { Runtime::Current().CancelInvokes(*this, &operation); }

bool Component::IsInvoking(const std::string& operation) const {
    return Runtime::Current().IsInvoking(*this, operation);
}

}  // namespace engine
