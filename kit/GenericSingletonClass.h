#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Runtime.h"
#include "engine/core/SingletonSlot.h"

namespace kit {

// The kit's base of the one-per-process components: the first one created survives scene loads,
// and a later copy destroys its own object at creation. The slot is never cleared by the base;
// it reads as empty once its component is destroyed.
template <class T>
class GenericSingletonClass : public engine::Component {
public:
    // The registered component; else the first live one in the loaded scenes; else a new one on
    // a new object named after T. Never null.
    static T* Instance() { return engine::FindOrCreateSingleton(instance); }

    void Awake() override {
        engine::DontDestroyOnLoad(GetGameObject());
        T* self = static_cast<T*>(this);
        if (T* live = instance.Get(); live && live != self) {
            engine::Destroy(&GetGameObject());
            return;
        }
        instance = engine::Ref<T>(self);
    }

protected:
    GenericSingletonClass() = default;
    static inline engine::Ref<T> instance;
};

}  // namespace kit
