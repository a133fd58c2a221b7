#include "engine/ui/WalkTrail.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {
constexpr std::size_t kLine = 64;
// How many objects ahead of the walk their memory is fetched: far enough for it to arrive
// while the walk does the objects in between, near enough to still be in the cache then.
constexpr std::size_t kLead = 12;
// How far along the trail the walk's object is looked for before it counts as one the trail
// does not know.
constexpr std::size_t kWindow = 16;

const char* Bytes(const void* p) { return static_cast<const char*>(p); }
}  // namespace

void WalkTrail::Begin(const void* key, bool full) {
    nodes.PushBack({key, static_cast<std::uint32_t>(spans.Size()), full});
}

void WalkTrail::RecordKeyOnly(const GameObject& object) { Begin(&object, false); }

void WalkTrail::Record(const GameObject& object, const Transform& transform) {
    Begin(&object, true);
    const auto& components = object.Components();
    Add(components.data());
    for (const auto& c : components) {
        const Component* p = c.get();
        // The pass reads a rectangle's fields and results and a selectable's state, which lie
        // past their second line, and a transform's children and position on its second. Of a
        // graphic it reads only whether it is switched on, unless a selectable tints it.
        if (ComponentAs<RectTransform>(p)) {
            Add(p, 2);
        } else if (const Selectable* s = ComponentAs<Selectable>(p)) {
            Add(p, 2);
            if (const Graphic* g = s->targetGraphic.Get()) Add(Bytes(g) + kLine);
        } else {
            Add(p, p == &transform ? 1 : 0);
        }
    }
    const auto& children = transform.Children();
    if (!children.empty()) Add(children.data());
}

void WalkTrail::Clear() {
    nodes.Clear();
    spans.Clear();
}

void WalkTrail::CopyPrefix(const WalkTrail& from, std::size_t count) {
    Clear();
    count = std::min(count, from.nodes.Size());
    for (std::size_t i = 0; i < count; ++i) nodes.PushBack(from.nodes[i]);
    const std::size_t spanCount = count < from.nodes.Size() ? from.nodes[count].first : from.spans.Size();
    for (std::size_t k = 0; k < spanCount; ++k) spans.PushBack(from.spans[k]);
}

void WalkTrail::Follower::At(const GameObject& object, bool full) {
    const Blocks<Node>& nodes = trail->nodes;
    const std::size_t count = nodes.Size();
    if (exact) {
        if (next < count && nodes[next].key == &object && nodes[next].full == full) ++exactCount;
        else exact = false;
    }
    // In step with the trail, an object the walk skipped is stepped over; out of step (the walk
    // is among objects new to the trail) only the trail's next object brings it back in step.
    const std::size_t end = std::min(count, next + (inStep ? kWindow : 1));
    std::size_t i = next;
    while (i < end && nodes[i].key != &object) ++i;
    inStep = i < end;
    if (!inStep) return;
    next = i + 1;
    const std::size_t until = std::min(count, next + kLead);
    const Blocks<Span>& spans = trail->spans;
    for (fetched = std::max(fetched, next); fetched < until; ++fetched) {
        const Node& node = nodes[fetched];
        __builtin_prefetch(node.key);
        const std::size_t last = fetched + 1 < count ? nodes[fetched + 1].first : spans.Size();
        for (std::size_t k = node.first; k < last; ++k) {
            const char* line = reinterpret_cast<const char*>(spans[k] & ~Span{7});
            for (unsigned more = spans[k] & 7;; --more, line += kLine) {
                __builtin_prefetch(line);
                if (more == 0) break;
            }
        }
    }
}

}  // namespace engine
