#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

class Component;
class GameObject;
struct TypeInfo;
namespace detail {
struct ObjectTreeCopy;
}

// What every copy of one object tree needs, worked out once: the objects in order with their
// parents, each component's type, how each of its fields is copied, and where references into
// the tree must point instead. A copy made from it reads the original's names, tags, layers,
// flags, placements and field values as they are when it is made, so a plan serves any number of
// copies while values change. It stays valid only while the original's structure does: the same
// objects under the same parents with the same components, none of them destroyed. After any such
// change, make a new plan.
class ObjectCopyPlan {
public:
    explicit ObjectCopyPlan(const GameObject& original);

    // False, with the reason in Error(), when a component's type cannot be made from the registry.
    bool Ok() const { return error.empty(); }
    const std::string& Error() const { return error; }
    const GameObject& Original() const { return *objects.front().original; }

    // A copy as CopyObjectTree describes it; null, with the plan's error, when the plan is not Ok.
    std::unique_ptr<GameObject> Copy(std::string& whyNot) const;

private:
    friend struct detail::ObjectTreeCopy;
    struct ObjectStep {
        const GameObject* original;
        std::int32_t parent;  // index of the parent's step; -1 for the top
        std::uint32_t firstComponent, componentEnd;
        std::uint32_t childCount;
    };
    // One piece of a component's copy, at a byte offset from the component (as a Component*).
    struct FieldStep {
        FieldInfo::CopyAs as;  // Bytes, Text or Handler
        std::ptrdiff_t offset;  // of the bytes or the text; of the handler's self
        std::uint32_t size;    // Bytes
        const FieldInfo* field;  // Handler
    };
    struct ComponentStep {
        const Component* original;
        const TypeInfo* info;
        std::uint32_t firstField, fieldEnd;
    };

    void AddObject(const GameObject& object, std::int32_t parent);
    static void AddFields(const TypeInfo& info, const char* component, const void* self, std::vector<FieldStep>& out);

    std::vector<ObjectStep> objects;
    std::vector<ComponentStep> components;
    std::vector<FieldStep> fields;
    // Each original object, transform and component with its slot in a copy's table: per object
    // the object, its transform, then its other components in order.
    std::vector<CopyMap::Entry> sorted;
    std::size_t slotCount = 0;
    std::string error;
};

// A copy of an object and everything under it, as a second instance of its template would be:
// names, tags, layers, active flags, local placements, and each component's enabled flag and
// declared fields. What a component keeps besides its fields starts fresh, as it does when an
// object is built from its file. References and scene bindings to objects and components inside
// the tree point at the copy's own; those to anything outside keep their target; listeners added
// in code are not copied. The copy is detached and not awake. Null, with the reason in error,
// when a component's type cannot be made from the registry. Many copies of one tree are cheaper
// through one ObjectCopyPlan.
std::unique_ptr<GameObject> CopyObjectTree(const GameObject& original, std::string& error);

}  // namespace engine
