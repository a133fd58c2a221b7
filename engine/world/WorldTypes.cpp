/*
 * Fills the type registry with the world's components under their text names, names the Rigidbody
 * constraint flags, and connects VehicleSettings to the resource loader. It has to run before
 * anything looks these types up by name.
 */
#include "engine/world/WorldTypes.h"

#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/world/BoxCollider.h"
#include "engine/world/Camera.h"
#include "engine/world/CapsuleCollider.h"
#include "engine/world/FirstPersonController.h"
#include "engine/world/MeshCollider.h"
#include "engine/world/Rigidbody.h"
#include "engine/world/SphereCollider.h"
#include "engine/world/VehicleController.h"
#include "engine/world/VehicleSettings.h"

namespace engine {

void RegisterWorldTypes() {
    // Each single axis has its own bit and the groups are their sums: FreezePosition is 2 + 4 + 8
    // = 14, FreezeRotation is 16 + 32 + 64 = 112, and FreezeAll is 14 + 112 = 126. A changed bit
    // must be carried into its groups.
    RegisterEnum<RigidbodyConstraints>({{"None", 0},
                                        {"FreezePositionX", 2},
                                        {"FreezePositionY", 4},
                                        {"FreezePositionZ", 8},
                                        {"FreezeRotationX", 16},
                                        {"FreezeRotationY", 32},
                                        {"FreezeRotationZ", 64},
                                        {"FreezePosition", 14},
                                        {"FreezeRotation", 112},
                                        {"FreezeAll", 126}});
    Registry::Register<BoxCollider>("BoxCollider");
    Registry::Register<SphereCollider>("SphereCollider");
    Registry::Register<CapsuleCollider>("CapsuleCollider");
    Registry::Register<MeshCollider>("MeshCollider");
    Registry::Register<Rigidbody>("Rigidbody");
    Registry::Register<Camera>("Camera");
    Registry::Register<VehicleController>("VehicleController");
    Registry::Register<FirstPersonController>("FirstPersonController");
    // VehicleSettings::Shared() loads through this entry.
    Resources::RegisterLoader<VehicleSettings>(&VehicleSettings::Load);
}

}  // namespace engine
