/*
 * Deactivates the game object holding this component; nothing here reactivates it.
 */
#include "kit/HideObject.h"

#include "engine/core/GameObject.h"

namespace kit {

void HideObject::Hide() { GetGameObject().SetActive(false); }

}  // namespace kit
