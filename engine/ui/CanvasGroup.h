#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {

class GameObject;

// What the canvas groups at and above an object make of it.
struct GroupState {
    float alpha = 1.0f;           // product of the groups' alphas, 0..1
    bool interactable = true;     // every group is interactable
    bool blocksRaycasts = true;   // every group lets its elements take the pointer
};

// Fades and gates a whole branch of an interface. Nested groups multiply their alphas and AND
// their flags, up to a group that ignores its parents. Alpha does not affect input: a group at
// alpha 0 that blocks raycasts still takes every touch on its elements.
class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;  // 0..1; values outside are taken at the nearer end
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void Reflect(TypeBuilder<CanvasGroup>& t) {
        t.Field("alpha", &CanvasGroup::alpha)
            .Field("interactable", &CanvasGroup::interactable)
            .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
            .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    }

    // The groups of one object applied over the state of its parent.
    static GroupState Apply(GroupState parent, const GameObject& object);
    // The state at an object from every group at and above it.
    static GroupState StateAt(const GameObject& object);
};

}  // namespace engine
