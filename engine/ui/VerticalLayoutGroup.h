#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Rect.h"

namespace engine {

class RectTransform;

// Space kept free inside a rectangle's edges, in pixels.
struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;

    static void Reflect(TypeBuilder<RectOffset>& t) {
        t.Field("left", &RectOffset::left)
            .Field("right", &RectOffset::right)
            .Field("top", &RectOffset::top)
            .Field("bottom", &RectOffset::bottom);
    }
};

// Stacks the active children of its rectangle from the top down, in sibling order, each keeping
// its own height, as lists of entries made from a template need. With childControlWidth the
// children also take the width inside the padding. It rewrites the children's anchors and
// positions at every layout.
class VerticalLayoutGroup final : public Component {
public:
    RectOffset padding;
    float spacing = 0;  // pixels between neighbours
    bool childControlWidth = true;

    static void Reflect(TypeBuilder<VerticalLayoutGroup>& t) {
        t.Field("padding", &VerticalLayoutGroup::padding)
            .Field("spacing", &VerticalLayoutGroup::spacing)
            .Field("childControlWidth", &VerticalLayoutGroup::childControlWidth);
    }

    // Places the children inside `rect`, the group's own rectangle in its local coordinates;
    // nothing while a Batch holds the group.
    void Arrange(const Rect& rect);

    // Arranging one child at a time, in sibling order, as a walk over the children meets them:
    // Begin (false while a Batch holds the group: nothing is to be placed), then Place for each
    // child Arrange would place (it has a rectangle, is active and not being destroyed). The
    // children end up where Arrange puts them.
    struct Stacking {
        float y = 0;      // from the top of the group's rectangle down to the next child
        float width = 0;  // inside the padding
    };
    bool BeginStacking(const Rect& rect, Stacking& stacking);
    void Place(RectTransform& child, Stacking& stacking) const;
    // How many times the children were placed.
    int Arrangements() const { return arrangements; }
    // While a Batch holds the group: notes that its children are to be placed when the batch
    // ends, and true. False otherwise.
    bool DeferLayout() {
        if (held == 0) return false;
        pending = true;
        return true;
    }
    // Some group is held by a Batch on this thread.
    static bool AnyHeld() { return openBatches > 0; }

    // Holds the group's arrangement back while its children change many at a time (a list made
    // from a template, one entry per record: each new entry lays out its parents, and the group
    // would place every entry again for each one), and arranges once at the end. A rectangle that
    // wakes under the group meanwhile does not lay out its parents (once for every rectangle of
    // every entry): it is placed by the next layout after the batch, a placement query or the
    // interface pass at the end of the frame, as the arranged entries are. Placement queries on
    // the children read the old places until the batch ends.
    class Batch {
    public:
        explicit Batch(GameObject& groupObject);  // no group on the object: nothing is held
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Ref<VerticalLayoutGroup> group;
        bool holding = false;
    };

private:
    static inline thread_local int openBatches = 0;
    int held = 0;  // open batches
    bool pending = false;  // asked to arrange while held
    int arrangements = 0;
};

}  // namespace engine
