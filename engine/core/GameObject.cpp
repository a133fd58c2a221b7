#include "engine/core/GameObject.h"

#include <mutex>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
// Every tag given to an object, each kept once. A node's string never moves, so an object points
// at it.
struct TagTable {
    std::mutex mutex;
    std::unordered_set<std::string> tags;
};
TagTable& Tags() {
    static auto* table = new TagTable();  // never destroyed: objects may go during exit
    return *table;
}
const std::string* KeptTag(std::string t) {
    TagTable& table = Tags();
    std::lock_guard lock(table.mutex);
    return &*table.tags.insert(std::move(t)).first;
}
const std::string* Untagged() {
    static const std::string* const untagged = KeptTag("Untagged");
    return untagged;
}
}  // namespace

GameObject::GameObject(std::string n) : name(std::move(n)), tag(Untagged()) {
    components.reserve(4);  // most objects have a few; one allocation instead of three
    auto t = std::unique_ptr<Transform>(new Transform());
    t->owner = this;
    t->kind = detail::KindNumberOf<Transform>();
    transform = t.get();
    components.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children first, then components; all handles to them read empty from here on.
    childObjects.clear();
    components.clear();
}

void GameObject::SetTag(std::string t) {
    if (*tag != t) tag = KeptTag(std::move(t));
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

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = transform->Parent();
    bool now = activeSelf && (!parent || parent->GetGameObject().activeInHierarchy);
    if (now == activeInHierarchy) return;  // nothing below changes either
    // Iterative: deep hierarchies must not blow the stack. The stack keeps its capacity.
    // The runtime is told of each object whose flag flips, so that its components' update slots
    // follow before any other Update runs.
    Runtime* rt = Runtime::HasCurrent() ? &Runtime::Current() : nullptr;
    thread_local std::vector<GameObject*> stack;
    size_t base = stack.size();
    activeInHierarchy = now;
    if (live && rt) rt->OnActiveInHierarchyFlipped(*this);
    for (auto& c : childObjects) stack.push_back(c.get());
    while (stack.size() > base) {
        GameObject* o = stack.back();
        stack.pop_back();
        bool v = o->activeSelf && now;
        if (v == o->activeInHierarchy) continue;
        o->activeInHierarchy = v;
        if (o->live && rt) rt->OnActiveInHierarchyFlipped(*o);
        for (auto& c : o->childObjects) stack.push_back(c.get());
    }
}

void GameObject::SetActive(bool on) {
    if (activeSelf == on) return;
    bool was = activeInHierarchy;
    activeSelf = on;
    RefreshActiveInHierarchy();
    if (live && Runtime::HasCurrent()) Runtime::Current().OnActiveChanged(*this, was);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->owner = this;
    if (raw->kind == 0) raw->kind = detail::KindFor(typeid(*raw), kMomentsAll, false);
    components.push_back(std::move(component));
    if (live && Runtime::HasCurrent()) Runtime::Current().OnComponentAdded(*raw);
    return raw;
}

}  // namespace engine
