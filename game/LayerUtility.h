#pragma once

namespace engine {
class GameObject;
}

namespace game {

// Layer changes of a whole object tree, and the layers that carrying uses.
class LayerUtility {
public:
    static constexpr int HeldLayer = 31;    // taken into the hand
    static constexpr int PlacedLayer = 2;   // placed for good; the interaction ray skips it
    static constexpr int DefaultLayer = 0;  // dropped: an ordinary object again

    // Sets the layer of obj and of every descendant, parent before children; null does nothing.
    static void SetLayerRecursive(engine::GameObject* obj, int layer);
};

}  // namespace game
