#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {
namespace {
bool Counts(const CanvasGroup& g) { return g.IsEnabled() && !g.IsDestroyPending(); }

void Combine(GroupState& s, const CanvasGroup& g) {
    s.alpha *= std::clamp(g.alpha, 0.0f, 1.0f);
    s.interactable = s.interactable && g.interactable;
    s.blocksRaycasts = s.blocksRaycasts && g.blocksRaycasts;
}
}  // namespace

GroupState CanvasGroup::Apply(GroupState parent, const GameObject& object) {
    GroupState s = parent;
    for (auto* g : object.GetComponents<CanvasGroup>())
        if (Counts(*g) && g->ignoreParentGroups) s = GroupState{};
    for (auto* g : object.GetComponents<CanvasGroup>())
        if (Counts(*g)) Combine(s, *g);
    return s;
}

GroupState CanvasGroup::StateAt(const GameObject& object) {
    std::vector<const GameObject*> chain;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        const GameObject& o = t->GetGameObject();
        chain.push_back(&o);
        bool stops = false;
        for (auto* g : o.GetComponents<CanvasGroup>()) stops = stops || (Counts(*g) && g->ignoreParentGroups);
        if (stops) break;
    }
    GroupState s;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) s = Apply(s, **it);
    return s;
}

}  // namespace engine
