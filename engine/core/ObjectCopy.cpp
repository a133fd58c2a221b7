#include "engine/core/ObjectCopy.h"

#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {
namespace {

struct ComponentPair {
    const Component* original;
    Component* copy;
    const TypeInfo* info;
};

// Makes the objects and components of the tree, without their fields: every copy must exist
// before a reference can be pointed at it.
std::unique_ptr<GameObject> CopyShape(const GameObject& original, CopyMap& map, std::vector<ComponentPair>& pairs,
                                      std::string& error) {
    auto copy = std::make_unique<GameObject>(original.Name());
    copy->SetTag(original.Tag());
    copy->SetLayer(original.Layer());
    copy->SetActive(original.ActiveSelf());  // detached: the flag is only recorded
    const Transform& from = original.GetTransform();
    Transform& to = copy->GetTransform();
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
    map.Add(&original, copy.get());
    map.Add(&from, &to);
    for (const auto& component : original.Components()) {
        if (component.get() == &from) continue;
        const TypeInfo* info = component->Type();
        if (!info || !info->create) {
            error = "component " + component->TypeName() + " of '" + original.Name() + "' cannot be copied";
            return nullptr;
        }
        Component* made = copy->AddComponent(info->create());
        made->SetEnabled(component->IsEnabled());
        map.Add(component.get(), made);
        pairs.push_back({component.get(), made, info});
    }
    for (const auto& child : original.ChildObjects()) {
        auto childCopy = CopyShape(*child, map, pairs, error);
        if (!childCopy) return nullptr;
        childCopy.release()->GetTransform().SetParent(&to, false);  // now owned by its parent
    }
    return copy;
}

}  // namespace

std::unique_ptr<GameObject> CopyObjectTree(const GameObject& original, std::string& error) {
    // A list of many copies of one tree makes the same lists each time: they keep their room.
    thread_local CopyMap map;
    thread_local std::vector<ComponentPair> pairs;
    map.Clear();
    pairs.clear();
    auto copy = CopyShape(original, map, pairs, error);
    if (!copy) return nullptr;
    for (const ComponentPair& p : pairs) {
        // Field accessors expect the most-derived object, which is the type the info describes.
        const void* from = dynamic_cast<const void*>(p.original);
        void* to = dynamic_cast<void*>(p.copy);
        for (const FieldInfo& f : p.info->fields) f.copy(from, to, map);
    }
    return copy;
}

}  // namespace engine
