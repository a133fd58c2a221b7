#include "engine/ui/VerticalLayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void VerticalLayoutGroup::Arrange(const Rect& rect) {
    Stacking stacking;
    if (!BeginStacking(rect, stacking)) return;
    for (Transform* child : GetTransform().Children()) {
        GameObject& o = child->GetGameObject();
        auto* rt = o.GetComponent<RectTransform>();
        if (rt && o.ActiveSelf() && !o.IsDestroyPending()) Place(*rt, stacking);
    }
}

bool VerticalLayoutGroup::BeginStacking(const Rect& rect, Stacking& stacking) {
    if (held > 0) {
        pending = true;
        return false;
    }
    ++arrangements;
    stacking.y = padding.top;
    stacking.width = rect.width - padding.left - padding.right;
    return true;
}

void VerticalLayoutGroup::Place(RectTransform& rt, Stacking& stacking) const {
    // Every frame's interface pass places every entry of a list, mostly where it already is: the
    // fields are written only when they change, so that the pass leaves their memory clean.
    auto set = [](glm::vec2& field, glm::vec2 value) {
        if (field != value) field = value;
    };
    if (childControlWidth && rt.sizeDelta.x != stacking.width) rt.sizeDelta.x = stacking.width;
    glm::vec2 size = rt.sizeDelta;  // anchors meet at one point, so the size is sizeDelta
    set(rt.anchorMin, {0, 1});
    set(rt.anchorMax, {0, 1});
    set(rt.anchoredPosition, {padding.left + size.x * rt.pivot.x, -(stacking.y + size.y * (1.0f - rt.pivot.y))});
    stacking.y += size.y + spacing;
}

}  // namespace engine

namespace engine {

VerticalLayoutGroup::Batch::Batch(GameObject& groupObject) : group(groupObject.GetComponent<VerticalLayoutGroup>()) {
    if (!group) return;
    holding = true;
    ++group->held;
    ++openBatches;
}

VerticalLayoutGroup::Batch::~Batch() {
    if (!holding) return;
    --openBatches;
    VerticalLayoutGroup* g = group.Get();
    if (!g || --g->held > 0 || !g->pending) return;
    g->pending = false;
    if (auto* rt = g->GetGameObject().GetComponent<RectTransform>()) rt->UpdateLayout();
}

}  // namespace engine
