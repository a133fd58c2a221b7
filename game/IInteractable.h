#pragma once

namespace game {

// Something that reacts to being looked at by the interaction ray.
class IInteractable {
public:
    virtual ~IInteractable() = default;
    virtual void Interact() = 0;     // has become the target
    virtual void NonInteract() = 0;  // has stopped being the target
};

}  // namespace game
