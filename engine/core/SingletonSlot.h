#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Runtime.h"

namespace engine {

// The live component in a single-instance slot; else the first live one the loaded scenes hold;
// else a new bare one on a new object named after T. The result is kept in the slot. The base
// of every find-or-create singleton (the game's and the kit's).
template <class T>
T* FindOrCreateSingleton(Ref<T>& slot) {
    if (T* live = slot.Get()) return live;
    slot = Ref<T>(FindObjectOfType<T>());
    if (T* found = slot.Get()) return found;
    GameObject* object = GameObject::Create(TypeOf<T>().name);
    slot = Ref<T>(object->AddComponent<T>());
    return slot.Get();
}

}  // namespace engine
