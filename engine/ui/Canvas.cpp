/*
 * Walks up the parent transforms to tell outermost canvases from nested ones, and keeps the
 * UiEventSystem's canvases in step with enabling and disabling.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Runtime.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventSystem.h"

namespace engine {

bool Canvas::IsRootCanvas() const {
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (t->GetGameObject().GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (auto* c = t->GetGameObject().GetComponent<Canvas>()) root = c;
    return root;
}

void Canvas::Awake() { RectTransform::Require(GetGameObject()); }

void Canvas::OnEnable() { Runtime::Current().System<UiEventSystem>().AddCanvas(*this); }

void Canvas::OnDisable() {
    // Disabling can come with no current runtime or no event system; there is then nothing to be
    // removed from.
    if (!Runtime::HasCurrent()) return;
    if (auto* system = Runtime::Current().FindSystem<UiEventSystem>()) system->RemoveCanvas(*this);
}

}  // namespace engine
