#pragma once
#include <memory>
#include <string>

namespace engine {

class GameObject;

// A copy of an object and everything under it, as a second instance of its template would be:
// names, tags, layers, active flags, local placements, and each component's enabled flag and
// declared fields. What a component keeps besides its fields starts fresh, as it does when an
// object is built from its file. References and scene bindings to objects and components inside
// the tree point at the copy's own; those to anything outside keep their target; listeners added
// in code are not copied. The copy is detached and not awake. Null, with the reason in error,
// when a component's type cannot be made from the registry.
std::unique_ptr<GameObject> CopyObjectTree(const GameObject& original, std::string& error);

}  // namespace engine
