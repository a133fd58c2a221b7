#pragma once
#include "engine/core/Runtime.h"
#include "game/Singleton.h"

namespace game {

// Base of the one-per-process components: the first one created survives scene loads, and a
// later copy destroys its own object at creation.
template <class T>
class SingletonDoNotDestroy : public engine::Component {
public:
    // The registered component, found or created on demand; never null.
    static T* Instance() { return engine::FindOrCreateSingleton(instance); }

    void Awake() override {
        T* self = static_cast<T*>(this);
        if (T* live = instance.Get(); live && live != self) {
            engine::Destroy(&GetGameObject());
            return;
        }
        instance = engine::Ref<T>(self);
        engine::DontDestroyOnLoad(GetGameObject());
    }

protected:
    SingletonDoNotDestroy() = default;
    static inline engine::Ref<T> instance;
};

}  // namespace game
