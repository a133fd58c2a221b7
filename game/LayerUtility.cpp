#include "game/LayerUtility.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace game {

void LayerUtility::SetLayerRecursive(engine::GameObject* obj, int layer) {
    if (!obj) return;
    obj->SetLayer(layer);
    // A copy: nothing here reparents, but the list is the transform's own.
    std::vector<engine::Transform*> children = obj->GetTransform().Children();
    for (engine::Transform* child : children) SetLayerRecursive(&child->GetGameObject(), layer);
}

}  // namespace game
