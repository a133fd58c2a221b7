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

void WalkTrail::Begin(const void* key) { nodes.push_back({key, static_cast<std::uint32_t>(spans.size())}); }

void WalkTrail::RecordKeyOnly(const GameObject& object) { Begin(&object); }

void WalkTrail::Record(const GameObject& object) {
    Begin(&object);
    const auto& components = object.Components();
    Add(components.data());
    for (const auto& c : components) {
        const Component* p = c.get();
        // A rectangle's results and a selectable's state lie past their second line.
        Add(p, ComponentAs<RectTransform>(p) || ComponentAs<Selectable>(p) ? 2 : 1);
    }
    const auto& children = object.GetTransform().Children();
    if (!children.empty()) Add(children.data());
}

void WalkTrail::Clear() {
    nodes.clear();
    spans.clear();
}

void WalkTrail::Follower::At(const GameObject& object) {
    const std::vector<Node>& nodes = trail->nodes;
    const std::size_t end = std::min(nodes.size(), next + kWindow);
    std::size_t i = next;
    while (i < end && nodes[i].key != &object) ++i;
    if (i == end) return;
    next = i + 1;
    const std::size_t until = std::min(nodes.size(), next + kLead);
    const std::vector<Span>& spans = trail->spans;
    for (fetched = std::max(fetched, next); fetched < until; ++fetched) {
        __builtin_prefetch(nodes[fetched].key);
        __builtin_prefetch(Bytes(nodes[fetched].key) + kLine);
        const std::size_t last = fetched + 1 < nodes.size() ? nodes[fetched + 1].first : spans.size();
        for (std::size_t k = nodes[fetched].first; k < last; ++k) {
            const char* line = reinterpret_cast<const char*>(spans[k] & ~Span{7});
            for (unsigned more = spans[k] & 7; ; --more, line += kLine) {
                __builtin_prefetch(line);
                if (more == 0) break;
            }
        }
    }
}

}  // namespace engine
