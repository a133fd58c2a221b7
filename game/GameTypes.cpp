/*
 * Registers the game layer's enum names, components and sound-data loader with the engine in one
 * pass. Each component goes in under a string equal to its class name, while a static Reflect
 * function in the class, as in DeadBody, lists the fields and operations that go with it. Helpers
 * that are not components, such as LayerUtility and the IInteractable interface, have no entry.
 */
#include "game/GameTypes.h"

#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "game/CleanableObject.h"
#include "game/DeadBody.h"
#include "game/DeadBodyDrop.h"
#include "game/Dustbin.h"
#include "game/Mop.h"
#include "game/ParticleCollision.h"
#include "game/RadialMenu.h"
#include "game/SoundData.h"
#include "game/SolarPanel.h"
#include "game/SoundManager.h"
#include "game/Sponge.h"
#include "game/Trash.h"
#include "game/WaterBucket.h"
#include "game/WaterSprayBtn.h"
#include "game/CleaningTaskHandler.h"
#include "game/ClientMessagesHandler.h"
#include "game/DeadbodyTaskHandler.h"
#include "game/LoadingScript.h"
#include "game/MainMenuUIHandler.h"
#include "game/PickableTaskHandler.h"
#include "game/PickupObjectType.h"
#include "game/PlayerController.h"
#include "game/RaycastHandler.h"
#include "game/SharedPref.h"
#include "game/SimpleInteractableObj.h"
#include "game/SimpleObjectDroper.h"
#include "game/SimpleObjectPicker.h"
#include "game/Size.h"
#include "game/TaskSystemHandler.h"
#include "game/TaskSystemUIHandler.h"
#include "game/TaskType.h"
#include "game/TrashTaskHandler.h"
#include "game/UIHandler.h"
#include "game/CarControlHandler.h"
#include "game/CarEnterHandler.h"
#include "game/CarExitHandler.h"
#include "game/CrimeMailBtn.h"
#include "game/Level1.h"
#include "game/TriggerEnterExit.h"
#include "game/EnableDisableEvents.h"
#include "game/FloorRotate.h"
#include "game/LineRendererAnimation.h"

namespace game {

void RegisterTypes() {
    // These names belong to the enum behind myType in both DeadBody and DeadBodyDrop; they are
    // registered by a function of their own rather than listed here.
    RegisterPickupObjectTypeNames();
    // Names are given without numbers, so their positions have to follow the enumerators' order;
    // an enumerator inserted in the middle needs its name inserted at the same place.
    engine::RegisterEnumSequence<TaskType>({"None", "Cleaning", "Pickable", "Deadbody", "Trash"});
    // Size values also index the marker lists bloodLevel and locationSize of
    // ClientMessagesHandler, so a new size needs a marker in each.
    engine::RegisterEnumSequence<Size>({"Small", "Normal", "Large"});

    // The string is a literal, so renaming a class does not change the name it is registered
    // under. A new component needs its own include and its own line here.
    engine::Registry::Register<SharedPref>("SharedPref");
    engine::Registry::Register<UIHandler>("UIHandler");
    engine::Registry::Register<RaycastHandler>("RaycastHandler");
    engine::Registry::Register<SimpleInteractableObj>("SimpleInteractableObj");
    engine::Registry::Register<PlayerController>("PlayerController");
    engine::Registry::Register<SimpleObjectPicker>("SimpleObjectPicker");
    engine::Registry::Register<SimpleObjectDroper>("SimpleObjectDroper");
    engine::Registry::Register<TaskSystemHandler>("TaskSystemHandler");
    engine::Registry::Register<TaskSystemUIHandler>("TaskSystemUIHandler");
    engine::Registry::Register<CleaningTaskHandler>("CleaningTaskHandler");
    engine::Registry::Register<PickableTaskHandler>("PickableTaskHandler");
    engine::Registry::Register<DeadbodyTaskHandler>("DeadbodyTaskHandler");
    engine::Registry::Register<TrashTaskHandler>("TrashTaskHandler");
    engine::Registry::Register<ClientMessagesHandler>("ClientMessagesHandler");
    engine::Registry::Register<CrimeMailBtn>("CrimeMailBtn");
    engine::Registry::Register<Level1>("Level1");
    engine::Registry::Register<CarControlHandler>("CarControlHandler");
    engine::Registry::Register<CarEnterHandler>("CarEnterHandler");
    engine::Registry::Register<CarExitHandler>("CarExitHandler");
    engine::Registry::Register<TriggerEnterExit>("TriggerEnterExit");
    engine::Registry::Register<EnableDisableEvents>("EnableDisableEvents");
    engine::Registry::Register<FloorRotate>("FloorRotate");
    engine::Registry::Register<LineRendererAnimation>("LineRendererAnimation");

    engine::RegisterEnumSequence<SoundName>({"None", "Background", "ButtonClick", "Vibrate", "Pickup", "Viper", "Sponge"});
    // Matches None = 0, Picked = 1, Packed = 2 in DeadBody, whose currentState field holds this
    // enum.
    engine::RegisterEnumSequence<DeadBody::BodyState>({"None", "Picked", "Packed"});
    // SoundData is set up as a resource with its own Load function, unlike the component types
    // around it.
    engine::Resources::RegisterLoader<SoundData>(&SoundData::Load);
    engine::Registry::Register<SoundManager>("SoundManager");
    engine::Registry::Register<Trash>("Trash");
    engine::Registry::Register<Dustbin>("Dustbin");
    engine::Registry::Register<DeadBody>("DeadBody");
    engine::Registry::Register<DeadBodyDrop>("DeadBodyDrop");
    engine::Registry::Register<CleanableObject>("CleanableObject");
    engine::Registry::Register<SolarPanel>("SolarPanel");
    engine::Registry::Register<ParticleCollision>("ParticleCollision");
    engine::Registry::Register<RadialMenu>("RadialMenu");
    engine::Registry::Register<WaterSprayBtn>("WaterSprayBtn");
    engine::Registry::Register<WaterBucket>("WaterBucket");
    engine::Registry::Register<Mop>("Mop");
    engine::Registry::Register<Sponge>("Sponge");
    engine::Registry::Register<LoadingScript>("LoadingScript");
    engine::Registry::Register<MainMenuUIHandler>("MainMenuUIHandler");
}

}  // namespace game
