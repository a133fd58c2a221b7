/*
 * Folds the canvas groups on an object and its ancestors into one GroupState. StateAt recurses to
 * the top and applies each object's groups on the way back down; disabled groups and those being
 * destroyed do not count.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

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
    // Resetting in a separate first pass drops only the parent's state, so other groups on this
    // object still count, whatever the component order.
    for (auto& c : object.Components())
        if (auto* g = ComponentAs<CanvasGroup>(c.get()); g && Counts(*g) && g->ignoreParentGroups) s = GroupState{};
    for (auto& c : object.Components())
        if (auto* g = ComponentAs<CanvasGroup>(c.get()); g && Counts(*g)) Combine(s, *g);
    return s;
}

namespace {
bool StopsAtItself(const GameObject& o) {
    for (auto& c : o.Components())
        if (auto* g = ComponentAs<CanvasGroup>(c.get()); g && Counts(*g) && g->ignoreParentGroups) return true;
    return false;
}
}  // namespace

GroupState CanvasGroup::StateAt(const GameObject& object) {
    // Applied from the top down, as the event system's walk does, so both give the same numbers.
    const Transform* parent = object.GetTransform().Parent();
    // With alpha 0.5 here and 0.5 above, the result is 0.25; ignoring parents makes it 0.5.
    GroupState above = parent && !StopsAtItself(object) ? StateAt(parent->GetGameObject()) : GroupState{};
    return Apply(above, object);
}

}  // namespace engine
