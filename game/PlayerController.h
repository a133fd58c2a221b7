#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "game/DeadBody.h"
#include "game/DeadBodyDrop.h"
#include "game/Dustbin.h"
#include "game/Mop.h"
#include "game/SimpleObjectDroper.h"
#include "game/SimpleObjectPicker.h"
#include "game/Singleton.h"
#include "game/Sponge.h"
#include "game/WaterBucket.h"

namespace game {

// What the first-person player holds and looks at; its setters show, hide and rewire the HUD's
// Drop and Place buttons. Also hands out the level's tools and drop zones.
//
// The static accessors reach the scene's instance through Instance(); the setters store the new
// value first and then rewire, and the button listeners read the slots when they run.
class PlayerController : public Singleton<PlayerController> {
public:
    engine::Ref<engine::Transform> pickupObject;          // hand anchor for a held object
    engine::Ref<engine::Transform> deadbodyPickupObject;  // anchor for a carried body
    engine::Ref<SimpleObjectPicker> currentObjectPicker;  // the held object
    engine::Ref<SimpleObjectDroper> currentObjectDroper;  // the looked-at spot
    engine::Ref<DeadBody> currentDeadBody;                // the carried body
    engine::Ref<DeadBodyDrop> currentBodyDroper;          // the looked-at drop zone
    engine::Ref<Dustbin> myDustbin;
    engine::Ref<Mop> myMop;
    engine::Ref<Sponge> mySponge;
    engine::Ref<WaterBucket> myWaterBucket;
    std::vector<engine::Ref<DeadBodyDrop>> deadBodyFinals;  // every drop zone, in scene order

    static engine::Transform* PickupObjectTransform();
    static engine::Transform* DeadbodyPickupObject();

    static SimpleObjectPicker* CurrentObjectPicker();
    static void SetCurrentObjectPicker(SimpleObjectPicker* value);
    static SimpleObjectDroper* CurrentObjectDroper();
    static void SetCurrentObjectDroper(SimpleObjectDroper* value);
    static DeadBody* CurrentDeadBody();
    static void SetCurrentDeadBody(DeadBody* value);
    static DeadBodyDrop* CurrentBodyDroper();
    static void SetCurrentBodyDroper(DeadBodyDrop* value);

    static Dustbin* MyDustbin();
    static Mop* MyMop();
    static Sponge* MySponge();
    static WaterBucket* MyWaterBucket();

    // A new list of the zones not yet placed, in list order.
    static std::vector<DeadBodyDrop*> DeadBodyFinals();
    // Every zone, placed or not.
    static const std::vector<engine::Ref<DeadBodyDrop>>& DeadBodyFinalAll();

    static void Reflect(engine::TypeBuilder<PlayerController>& t);

private:
    void OnObjectDropClicked();
    void OnObjectPlaceClicked();
    void OnBodyDropClicked();
    void OnBodyPlaceClicked();
    void SwitchAllZonesOff();
};

}  // namespace game
