/*
 * Copies an object tree in two stages: the constructor walks the original once and records steps,
 * and Copy replays them. AddObject numbers a slot for each object, transform and component, while
 * AddFields turns declared fields into byte runs, texts and handler calls. Shape then builds the
 * bare tree and fills a table in the same slot order. Only after that are field values copied,
 * with a map from originals to copies for the handlers. Slot order in AddObject and Shape must
 * therefore stay the same.
 */
#include "engine/core/ObjectCopy.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/ObjectMemory.h"

namespace engine {

ObjectCopyPlan::ObjectCopyPlan(const GameObject& original) {
    AddObject(original, -1);
    // Sorting by address moves the entries but not their slot numbers, which still follow the
    // order of the walk.
    std::sort(sorted.begin(), sorted.end(), [](const CopyMap::Entry& a, const CopyMap::Entry& b) { return a.original < b.original; });
}

// Goes depth first and records a parent before its children, so Shape finds the parent's copy
// already made at the recorded index.
void ObjectCopyPlan::AddObject(const GameObject& object, std::int32_t parent) {
    const auto index = static_cast<std::int32_t>(objects.size());
    objects.push_back({&object, parent, static_cast<std::uint32_t>(components.size()), 0, 0});
    // An object with two components besides its transform, visited first, takes slots 0 to 3; its
    // first child then starts at 4.
    sorted.push_back({&object, static_cast<std::uint32_t>(slotCount++)});
    sorted.push_back({&object.GetTransform(), static_cast<std::uint32_t>(slotCount++)});
    std::vector<FieldStep> steps;
    for (const auto& component : object.Components()) {
        // The transform already has its slot, and Shape copies its placement directly.
        if (component.get() == &object.GetTransform()) continue;
        const TypeInfo* info = component->Type();
        if (!info || !info->create) {
            // Only the first failure is kept. The walk goes on, but Copy refuses the plan, so the
            // slots skipped here never get out of step with a table.
            if (error.empty())
                error = "component " + component->TypeName() + " of '" + object.Name() + "' cannot be copied";
            continue;
        }
        steps.clear();
        // Field places are found from the most-derived object, the one the type's info describes.
        AddFields(*info, reinterpret_cast<const char*>(component.get()), dynamic_cast<const void*>(component.get()), steps);
        // Values that are only bytes are copied in runs of exactly adjacent fields: nothing that is
        // not a field lies between them, so nothing but fields is copied.
        auto bytesEnd = std::stable_partition(steps.begin(), steps.end(),
                                              [](const FieldStep& s) { return s.as == FieldInfo::CopyAs::Bytes; });
        // Only the byte fields are put in offset order, which merging needs; texts and handlers
        // keep the order in which they were declared.
        std::sort(steps.begin(), bytesEnd, [](const FieldStep& a, const FieldStep& b) { return a.offset < b.offset; });
        const auto first = static_cast<std::uint32_t>(fields.size());
        for (auto it = steps.begin(); it != steps.end(); ++it) {
            // The size test keeps a component's first run from joining the last step of the
            // component before it, whose offsets count from another address.
            if (it < bytesEnd && fields.size() > first) {
                FieldStep& run = fields.back();
                const std::ptrdiff_t end = run.offset + static_cast<std::ptrdiff_t>(run.size);
                // Four bytes at offset 16 and four at 20 become one run of eight at 16. A field at
                // 28 starts a new run, because the first ends at 24.
                if (it->offset <= end) {  // adjacent (or the same member declared twice)
                    const std::ptrdiff_t itEnd = it->offset + static_cast<std::ptrdiff_t>(it->size);
                    run.size = static_cast<std::uint32_t>(std::max(end, itEnd) - run.offset);
                    continue;
                }
            }
            fields.push_back(*it);
        }
        components.push_back({component.get(), info, first, static_cast<std::uint32_t>(fields.size())});
        sorted.push_back({component.get(), static_cast<std::uint32_t>(slotCount++)});
    }
    objects[static_cast<std::size_t>(index)].componentEnd = static_cast<std::uint32_t>(components.size());
    objects[static_cast<std::size_t>(index)].childCount = static_cast<std::uint32_t>(object.ChildObjects().size());
    for (const auto& child : object.ChildObjects()) AddObject(*child, index);
}

// A nested record is passed as self while component stays the same, so offsets at every depth
// count from the component's address.
void ObjectCopyPlan::AddFields(const TypeInfo& info, const char* component, const void* self, std::vector<FieldStep>& out) {
    // The offset is signed because a Component part need not come first in its object, which puts
    // self at a lower address.
    const std::ptrdiff_t selfOffset = static_cast<const char*>(self) - component;
    for (const FieldInfo& f : info.fields) {
        if (!f.place || (f.copyAs == FieldInfo::CopyAs::Record && !f.record) || f.copyAs == FieldInfo::CopyAs::Handler) {
            // A handler gets the address of the whole self, not of the field, so the step stores
            // selfOffset and leaves the size at 0.
            out.push_back({FieldInfo::CopyAs::Handler, selfOffset, 0, &f});
            continue;
        }
        const void* at = f.place(self);
        const std::ptrdiff_t offset = static_cast<const char*>(at) - component;
        switch (f.copyAs) {
            case FieldInfo::CopyAs::Bytes: out.push_back({FieldInfo::CopyAs::Bytes, offset, static_cast<std::uint32_t>(f.size), &f}); break;
            case FieldInfo::CopyAs::Text: out.push_back({FieldInfo::CopyAs::Text, offset, 0, &f}); break;
            // A nested record's copy is the copy of each of its fields, and so is taken apart here.
            case FieldInfo::CopyAs::Record: AddFields(f.record(), component, at, out); break;
            case FieldInfo::CopyAs::Handler: break;
        }
    }
}

namespace detail {

struct ObjectTreeCopy {
    // Makes the objects and components of the tree, without their fields: every copy must exist
    // before a reference can be pointed at it. The tree is put together directly: it is detached,
    // so nothing but the objects themselves needs to hear of it. `table` gets the copies in the
    // plan's slot order, `made` the components' copies in the plan's order.
    static std::unique_ptr<GameObject> Shape(const ObjectCopyPlan& plan, std::vector<Object*>& table,
                                             std::vector<GameObject*>& objects, std::vector<Component*>& made) {
        std::unique_ptr<GameObject> top;
        for (const ObjectCopyPlan::ObjectStep& step : plan.objects) {
            const GameObject& original = *step.original;
            GameObject* parent = step.parent < 0 ? nullptr : objects[static_cast<std::size_t>(step.parent)];
            auto copy = std::make_unique<GameObject>(original.name);
            copy->tag = original.tag;
            copy->layer = original.layer;
            copy->activeSelf = original.activeSelf;
            // Worked out from the copy's own parents. An active original under an inactive parent
            // gives an active copy when it is the top, since the copy is detached.
            copy->activeInHierarchy = original.activeSelf && (!parent || parent->activeInHierarchy);
            const Transform& from = *original.transform;
            Transform& to = *copy->transform;
            to.localPosition = from.localPosition;
            to.localRotation = from.localRotation;
            to.localScale = from.localScale;
            to.MarkDirty();
            GameObject* raw = copy.get();
            objects.push_back(raw);
            // The object, its transform and then its components enter the table in the order
            // AddObject numbered them; another order would send references to the wrong copies.
            table.push_back(raw);
            table.push_back(&to);
            // One more than the planned components, for the transform the new object already has.
            copy->components.reserve(step.componentEnd - step.firstComponent + 1);
            for (std::uint32_t c = step.firstComponent; c < step.componentEnd; ++c) {
                const ObjectCopyPlan::ComponentStep& planned = plan.components[c];
                std::unique_ptr<Component> component = planned.info->create();
                component->SetEnabled(planned.original->IsEnabled());  // not attached yet: only recorded
                Component* added = copy->AddComponent(std::move(component));
                table.push_back(added);
                made.push_back(added);
            }
            copy->childObjects.reserve(step.childCount);
            to.children.reserve(step.childCount);
            if (parent) {
                to.parent = parent->transform;
                parent->transform->children.push_back(&to);
                // Ownership moves to the parent, but the object stays where it is, so the raw
                // pointers in the lists remain good.
                parent->childObjects.push_back(std::move(copy));
            } else {
                top = std::move(copy);
            }
        }
        return top;
    }
};

}  // namespace detail

std::unique_ptr<GameObject> ObjectCopyPlan::Copy(std::string& whyNot) const {
    if (!Ok()) {
        whyNot = error;
        return nullptr;
    }
    // Many copies of one tree make the same lists each time: they keep their room.
    thread_local std::vector<Object*> table;
    // One set of lists per thread, so threads copying at the same time do not share them.
    thread_local std::vector<GameObject*> objectCopies;
    thread_local std::vector<Component*> made;
    table.clear();
    objectCopies.clear();
    made.clear();
    std::unique_ptr<GameObject> copy;
    {
        // Carving covers only the building of the tree on this thread; objects made by field
        // handlers below fall outside this scope.
        ObjectMemory::CarveScope carve;
        copy = detail::ObjectTreeCopy::Shape(*this, table, objectCopies, made);
    }
    // Built once the table is full: sorted leads from an original to its slot, and the table from
    // that slot to the copy.
    const CopyMap map(sorted.data(), sorted.size(), table.data());
    for (std::size_t i = 0; i < components.size(); ++i) {
        const ComponentStep& planned = components[i];
        // Both pointers are taken as Component pointers, the base from which the plan measured its
        // offsets, so one offset serves both sides.
        const char* from = reinterpret_cast<const char*>(planned.original);
        char* to = reinterpret_cast<char*>(made[i]);
        for (std::uint32_t s = planned.firstField; s < planned.fieldEnd; ++s) {
            const FieldStep& step = fields[s];
            switch (step.as) {
                case FieldInfo::CopyAs::Bytes: std::memcpy(to + step.offset, from + step.offset, step.size); break;
                case FieldInfo::CopyAs::Text:
                    *reinterpret_cast<std::string*>(to + step.offset) = *reinterpret_cast<const std::string*>(from + step.offset);
                    break;
                // The handler gets the map so that it can point references inside the tree at the
                // copies.
                default: step.field->copy(from + step.offset, to + step.offset, map); break;
            }
        }
    }
    return copy;
}

std::unique_ptr<GameObject> CopyObjectTree(const GameObject& original, std::string& error) {
    // The plan lives for this one call; error is written only on failure and otherwise keeps what
    // it held.
    return ObjectCopyPlan(original).Copy(error);
}

}  // namespace engine
