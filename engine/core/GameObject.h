#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

struct Scene;
namespace detail {
struct ObjectTreeCopy;
}

// A scene object: name, tag, layer, active flag, its transform and its components. It owns its
// components and its child objects; a root object is owned by its scene.
class GameObject final : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    // Creates an object in the active scene (or under parent) and wakes it.
    static GameObject* Create(const std::string& name, Transform* parent = nullptr);

    const std::string& Name() const { return name; }
    void SetName(std::string n) { name = std::move(n); }
    const std::string& Tag() const { return *tag; }
    void SetTag(std::string t);
    bool CompareTag(std::string_view t) const { return *tag == t; }
    int Layer() const { return layer; }
    void SetLayer(int l);  // 0..31

    Transform& GetTransform() { return *transform; }
    const Transform& GetTransform() const { return *transform; }
    Scene* GetScene() const;

    bool ActiveSelf() const { return activeSelf; }
    // Active itself and every object above it; kept up to date as flags and parents change.
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool on);

    // Adds a component; on a live active object it wakes at once (Awake, OnEnable).
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        static_cast<Component*>(raw)->kind = detail::KindNumberOf<T>();
        AddComponent(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components)
            if (auto* t = ComponentAs<T>(c.get()); t && !c->IsDestroyPending()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components)
            if (auto* t = ComponentAs<T>(c.get()); t && !c->IsDestroyPending()) out.push_back(t);
        return out;
    }
    // Depth first, this object first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitDown(includeInactive, [&](const GameObject& o) {
            if (!found) found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitDown(includeInactive, [&](const GameObject& o) {
            for (T* t : o.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform; t; t = t->Parent())
            if (T* found = t->GetGameObject().GetComponent<T>()) return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    // Visits this object and its descendants depth first; the visitor returns false to stop.
    template <class F>
    bool VisitDown(bool includeInactive, F&& visit) const {
        if (!includeInactive && !ActiveInHierarchy()) return true;
        if (!visit(*this)) return false;
        for (auto& child : childObjects)
            if (!child->VisitDown(includeInactive, visit)) return false;
        return true;
    }
    const std::vector<std::unique_ptr<GameObject>>& ChildObjects() const { return childObjects; }

private:
    friend class Transform;
    friend class Runtime;
    friend class Component;
    friend struct detail::ObjectTreeCopy;
    // Recomputes activeInHierarchy here and below after this object's flag or parent changed.
    void RefreshActiveInHierarchy();

    // What walks of the hierarchy read comes first, next to the base's fields, so that a visit
    // touches two cache lines of the object rather than three.
    // The flags first: they fill the end of Object's last word.
    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool live = false;  // attached to the runtime (woken when active)
    int layer = 0;
    std::vector<std::unique_ptr<Component>> components;
    Transform* transform = nullptr;
    std::vector<std::unique_ptr<GameObject>> childObjects;
    Scene* scene = nullptr;  // set on roots; children ask their root
    std::string name;
    // Tags are few and shared by many objects: each is kept once (see SetTag) and never let go.
    const std::string* tag;
};

}  // namespace engine
