#include "engine/ui/VerticalLayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void VerticalLayoutGroup::Arrange(const Rect& rect) {
    if (held > 0) {
        pending = true;
        return;
    }
    ++arrangements;
    float y = padding.top;
    float width = rect.width - padding.left - padding.right;
    for (Transform* child : GetTransform().Children()) {
        GameObject& o = child->GetGameObject();
        auto* rt = o.GetComponent<RectTransform>();
        if (!rt || !o.ActiveSelf() || o.IsDestroyPending()) continue;
        if (childControlWidth) rt->sizeDelta.x = width;
        glm::vec2 size = rt->sizeDelta;  // anchors meet at one point, so the size is sizeDelta
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->anchoredPosition = {padding.left + size.x * rt->pivot.x, -(y + size.y * (1.0f - rt->pivot.y))};
        y += size.y + spacing;
    }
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
