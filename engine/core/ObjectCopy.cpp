#include "engine/core/ObjectCopy.h"

#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/ObjectMemory.h"
#include "engine/core/Reflection.h"

namespace engine {
namespace detail {

struct ObjectTreeCopy {
    struct ComponentPair {
        const Component* original;
        Component* copy;
        const TypeInfo* info;
    };

    // Makes the objects and components of the tree, without their fields: every copy must exist
    // before a reference can be pointed at it. The tree is put together directly: it is detached,
    // so nothing but the objects themselves needs to hear of it.
    static std::unique_ptr<GameObject> Shape(const GameObject& original, const GameObject* parent, CopyMap& map,
                                             std::vector<ComponentPair>& pairs, std::string& error) {
        auto copy = std::make_unique<GameObject>(original.name);
        copy->tag = original.tag;
        copy->layer = original.layer;
        copy->activeSelf = original.activeSelf;
        copy->activeInHierarchy = original.activeSelf && (!parent || parent->activeInHierarchy);
        const Transform& from = *original.transform;
        Transform& to = *copy->transform;
        to.localPosition = from.localPosition;
        to.localRotation = from.localRotation;
        to.localScale = from.localScale;
        to.MarkDirty();
        map.Add(&original, copy.get());
        map.Add(&from, &to);
        copy->components.reserve(original.components.size());
        for (const auto& component : original.components) {
            if (component.get() == &from) continue;
            const TypeInfo* info = component->Type();
            if (!info || !info->create) {
                error = "component " + component->TypeName() + " of '" + original.Name() + "' cannot be copied";
                return nullptr;
            }
            std::unique_ptr<Component> made = info->create();
            made->SetEnabled(component->IsEnabled());  // not attached yet: only recorded
            Component* raw = copy->AddComponent(std::move(made));
            map.Add(component.get(), raw);
            pairs.push_back({component.get(), raw, info});
        }
        copy->childObjects.reserve(original.childObjects.size());
        to.children.reserve(original.childObjects.size());
        for (const auto& child : original.childObjects) {
            std::unique_ptr<GameObject> childCopy = Shape(*child, copy.get(), map, pairs, error);
            if (!childCopy) return nullptr;
            childCopy->transform->parent = &to;
            to.children.push_back(childCopy->transform);
            copy->childObjects.push_back(std::move(childCopy));
        }
        return copy;
    }
};

}  // namespace detail

std::unique_ptr<GameObject> CopyObjectTree(const GameObject& original, std::string& error) {
    // A list of many copies of one tree makes the same lists each time: they keep their room.
    thread_local CopyMap map;
    thread_local std::vector<detail::ObjectTreeCopy::ComponentPair> pairs;
    map.Clear();
    pairs.clear();
    std::unique_ptr<GameObject> copy;
    {
        ObjectMemory::CarveScope carve;
        copy = detail::ObjectTreeCopy::Shape(original, nullptr, map, pairs, error);
    }
    if (!copy) return nullptr;
    for (const auto& p : pairs) {
        // Field accessors expect the most-derived object, which is the type the info describes.
        const void* from = dynamic_cast<const void*>(p.original);
        void* to = dynamic_cast<void*>(p.copy);
        for (const FieldInfo& f : p.info->fields) f.copy(from, to, map);
    }
    return copy;
}

}  // namespace engine
