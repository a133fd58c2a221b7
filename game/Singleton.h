#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Runtime.h"
#include "engine/core/SingletonSlot.h"

namespace game {

// Base of the one-per-scene components. The slot outlives its scene and reads as empty once the
// scene's component is destroyed, so the next Instance() finds the next scene's one.
template <class T>
class Singleton : public engine::Component {
public:
    // The registered component, found or created on demand; never null.
    static T* Instance() { return engine::FindOrCreateSingleton(instance); }

protected:
    Singleton() = default;
    static inline engine::Ref<T> instance;
};

}  // namespace game
