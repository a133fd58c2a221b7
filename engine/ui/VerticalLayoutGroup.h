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
    // How many times the children were placed.
    int Arrangements() const { return arrangements; }

    // Holds the group's arrangement back while its children change many at a time (a list made
    // from a template, one entry per record: each new entry lays out its parents, and the group
    // would place every entry again for each one), and arranges once at the end. Placement
    // queries on the children read the old places until then.
    class Batch {
    public:
        explicit Batch(GameObject& groupObject);  // no group on the object: nothing is held
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Ref<VerticalLayoutGroup> group;
    };

private:
    int held = 0;  // open batches
    bool pending = false;  // asked to arrange while held
    int arrangements = 0;
};

}  // namespace engine
