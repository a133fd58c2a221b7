/*
 * Forwards the enable and disable callbacks through the same public methods that bindings can call
 * directly.
 */
#include "game/EnableDisableEvents.h"

namespace game {

void EnableDisableEvents::ENABLE() { EnabledEvent.Invoke(); }
void EnableDisableEvents::DISABLE() { DisabledEvent.Invoke(); }
void EnableDisableEvents::OnEnable() { ENABLE(); }
void EnableDisableEvents::OnDisable() { DISABLE(); }

}  // namespace game
