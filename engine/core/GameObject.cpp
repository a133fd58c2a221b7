#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)) {
    auto t = std::unique_ptr<Transform>(new Transform());
    t->owner = this;
    transform = t.get();
    components.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children first, then components; all handles to them read empty from here on.
    childObjects.clear();
    components.clear();
}

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    auto o = std::make_unique<GameObject>(name);
    Runtime& rt = Runtime::Current();
    if (parent) {
        GameObject* raw = o.release();
        raw->GetTransform().SetParent(parent, false);
        return raw;
    }
    return rt.AddRoot(std::move(o));
}

Scene* GameObject::GetScene() const {
    const Transform* t = transform;
    while (t->Parent()) t = t->Parent();
    return t->GetGameObject().scene;
}

void GameObject::SetLayer(int l) {
    if (l < 0 || l > 31) {
        Log::Error("A layer is 0..31; " + std::to_string(l) + " was refused for '" + name + "'.");
        return;
    }
    layer = l;
}

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = transform; t; t = t->Parent())
        if (!t->GetGameObject().activeSelf) return false;
    return true;
}

void GameObject::SetActive(bool on) {
    if (activeSelf == on) return;
    bool was = ActiveInHierarchy();
    activeSelf = on;
    if (live && Runtime::HasCurrent()) Runtime::Current().OnActiveChanged(*this, was);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->owner = this;
    components.push_back(std::move(component));
    if (live && Runtime::HasCurrent()) Runtime::Current().OnComponentAdded(*raw);
    return raw;
}

}  // namespace engine
