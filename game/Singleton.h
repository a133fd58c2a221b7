#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Runtime.h"

namespace game {

namespace detail {
// The live component in a slot; else the first live one the loaded scenes hold; else a new bare
// one on a new object named after T. The result is kept in the slot.
template <class T>
T* FindOrCreate(engine::Ref<T>& slot) {
    if (T* live = slot.Get()) return live;
    slot = engine::Ref<T>(engine::FindObjectOfType<T>());
    if (T* found = slot.Get()) return found;
    engine::GameObject* object = engine::GameObject::Create(engine::TypeOf<T>().name);
    slot = engine::Ref<T>(object->AddComponent<T>());
    return slot.Get();
}
}  // namespace detail

// Base of the one-per-scene components. The slot outlives its scene and reads as empty once the
// scene's component is destroyed, so the next Instance() finds the next scene's one.
template <class T>
class Singleton : public engine::Component {
public:
    // The registered component, found or created on demand; never null.
    static T* Instance() { return detail::FindOrCreate(instance); }

protected:
    Singleton() = default;
    static inline engine::Ref<T> instance;
};

}  // namespace game
