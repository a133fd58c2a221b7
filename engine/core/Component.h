#pragma once
#include <string>
#include <string_view>

#include "engine/core/ComponentKind.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct TypeInfo;

// The scripted-component base. The engine calls the moments below, in this order:
//   Awake        once, when the object is first active in the hierarchy (at creation if it is)
//   OnEnable     each time the component becomes enabled on an active object (right after Awake)
//   Start        once, before the component's first Update (the next frame's start phase)
//   Update       every frame while enabled and active
//   OnDisable    each time it stops being enabled and active (also before OnDestroy)
//   OnDestroy    once, at the end of the frame in which it or its object was destroyed
// Event moments, while enabled and active: OnTriggerEnter/Exit (after the physics step),
// OnParticleCollision, OnApplicationFocus, OnLowMemory. Awake and OnDestroy run only for
// components that were ever awake. An exception escaping a moment is logged with the object's
// and the component's names and the frame goes on.
class Component : public Object {
public:
    ~Component() override;

    GameObject& GetGameObject() const { return *owner; }
    Transform& GetTransform() const;
    const std::string& Name() const;

    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool on);
    // Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // The registered type name ("RaycastHandler"), or the C++ name when unregistered.
    std::string TypeName() const;
    const TypeInfo* Type() const;
    // The number of its concrete type (see ComponentKind.h); 0 until it is added to an object.
    int Kind() const { return kind; }

    // Timed routines on this component: run at once up to their first wait, then from the frame
    // loop; stopped when the object is deactivated or destroyed.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // Delayed calls of a registered operation by name, in game seconds; they run even while the
    // object is switched off, and are dropped when the component is destroyed.
    void Invoke(const std::string& operation, float seconds);
    void CancelInvoke();
    void CancelInvoke(const std::string& operation);
    bool IsInvoking(const std::string& operation) const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnParticleCollision(GameObject&) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnLowMemory() {}

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Runtime;
    friend class Registry;
    // In this order the small fields fill the end of Object's last word, and a derived class's
    // fields start 4 bytes into the component's last word.
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enabledCalled = false;  // OnEnable ran and OnDisable has not yet
    // Numbers from kMaxKinds on all mean "not numbered" (as do 0 and below), so 16 bits hold them.
    std::int16_t kind = 0;
    GameObject* owner = nullptr;
    int listIndex[kMomentListCount] = {-1, -1, -1};  // slots in the runtime's moment lists, -1 when not listed
};

// The component as a T, or null: the cast is worked out once per concrete type and then looked up.
static_assert(detail::kMaxKinds <= INT16_MAX);

template <class T>
T* ComponentAs(Component* c) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;
    } else if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>) {
        return c->Kind() == detail::KindNumberOf<T>() ? static_cast<T*>(c) : nullptr;
    } else {
        int kind = c->Kind();
        if (kind <= 0 || kind >= detail::kMaxKinds) return dynamic_cast<T*>(c);
        auto& slot = detail::CastCache<T>::slots[kind];
        std::int32_t v = slot.load(std::memory_order_relaxed);
        if (v == 0) {
            T* t = dynamic_cast<T*>(c);
            v = t ? 2 + static_cast<std::int32_t>(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c)) : 1;
            slot.store(v, std::memory_order_relaxed);
        }
        if (v == 1) return nullptr;
        if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
        else return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + (v - 2));
    }
}
template <class T>
const T* ComponentAs(const Component* c) {
    return ComponentAs<T>(const_cast<Component*>(c));
}

}  // namespace engine
