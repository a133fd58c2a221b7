/*
 * Turns Bullet's contact manifolds into enter and exit calls on components. DetectTriggers
 * compares the pairs touching now with those in contacts and queues the differences in events;
 * DeliverEvents then sends them to the objects on both sides. EndContacts takes one collider out
 * of both lists and sends the exits still owed. Handlers may destroy objects or re-enter this
 * code, so liveness is checked again between calls.
 */
#include "engine/world/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/world/Collider.h"
#include "engine/world/PhysicsSlots.h"
#include "engine/world/Rigidbody.h"

// Trigger contacts of the physics world: found after a step, delivered once the step is over.
namespace engine {
using namespace detail;

namespace {

// A body stands for several colliders, so the contact's child index picks one from solids; an
// index outside the range falls back to the first.
ColliderSlot* Resolve(Slot* s, int childIndex) {
    if (s->kind == SlotKind::Collider) return static_cast<ColliderSlot*>(s);
    auto* b = static_cast<BodySlot*>(s);
    if (b->solids.empty()) return nullptr;
    if (b->solids.size() == 1) return b->solids.front();
    if (childIndex >= 0 && static_cast<size_t>(childIndex) < b->solids.size()) return b->solids[static_cast<size_t>(childIndex)];
    return b->solids.front();
}

}  // namespace

void PhysicsWorld::DetectTriggers() {
    std::vector<PairKey>& now = overlapping;
    now.clear();
    int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        Slot* s0 = SlotOfObject(m->getBody0());
        Slot* s1 = SlotOfObject(m->getBody1());
        if (!s0 || !s1) continue;
        bool t0 = s0->kind == SlotKind::Collider && static_cast<ColliderSlot*>(s0)->trigger;
        bool t1 = s1->kind == SlotKind::Collider && static_cast<ColliderSlot*>(s1)->trigger;
        if (!t0 && !t1) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // Bullet also keeps points for shapes that are near but apart; a positive distance
            // means they do not touch yet.
            if (pt.getDistance() > 0) continue;
            ColliderSlot* c0 = Resolve(s0, pt.m_index0);
            ColliderSlot* c1 = Resolve(s1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            Collider* a = c0->collider;
            Collider* b = c1->collider;
            // Ordering by id makes (7, 3) and (3, 7) the same key, whichever way round Bullet
            // lists the two objects.
            if (a->InstanceId() > b->InstanceId()) std::swap(a, b);
            now.push_back({a->InstanceId(), b->InstanceId(), a, b});
        }
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    // Merges two sorted lists: with contacts {A, B} and now {B, C}, A gets an exit, C an enter and
    // B nothing.
    size_t i = 0, j = 0;
    while (i < now.size() || j < contacts.size()) {
        if (j == contacts.size() || (i < now.size() && now[i] < contacts[j])) {
            events.push_back({true, now[i].ca, now[i].cb});
            ++i;
        } else if (i == now.size() || contacts[j] < now[i]) {
            events.push_back({false, contacts[j].ca, contacts[j].cb});
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    contacts.swap(now);
}

void PhysicsWorld::DeliverEvents() {
    if (delivering) return;
    delivering = true;
    // Going by index and on a copy keeps the loop valid if events grows during a handler.
    for (size_t i = 0; i < events.size(); ++i) {
        TriggerEvent e = events[i];
        // Emptied before sending, so an EndContacts call made by a handler does not count this
        // event again.
        events[i].a.Reset();
        events[i].b.Reset();
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!a || !b) continue;
        SendTo(*a, *b, e.enter);
        if (IsAlive(a) && IsAlive(b)) SendTo(*b, *a, e.enter);
    }
    events.clear();
    delivering = false;
}

// An undelivered entry also cancels against its pair in contacts, so that partner hears nothing; a
// pair without one owes an exit. Events are emptied in place, not erased, because DeliverEvents
// may be walking the list.
void PhysicsWorld::EndContacts(Collider& c, bool notifyOwnObject) {
    // Contacts of this frame not yet delivered: an entry and its exit cancel out; a lone exit is
    // sent now, while the collider still exists.
    std::vector<Collider*> ending;
    std::vector<Collider*> unannounced;  // partners whose entry was never delivered
    for (auto& e : events) {
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if ((a != &c && b != &c) || !a || !b) continue;
        Collider* other = a == &c ? b : a;
        auto it = std::find(unannounced.begin(), unannounced.end(), other);
        if (e.enter) unannounced.push_back(other);
        else if (it != unannounced.end()) unannounced.erase(it);
        else ending.push_back(other);
        e.a.Reset();
        e.b.Reset();
    }
    for (size_t i = 0; i < contacts.size();) {
        if (contacts[i].ca != &c && contacts[i].cb != &c) {
            ++i;
            continue;
        }
        Collider* other = contacts[i].ca == &c ? contacts[i].cb : contacts[i].ca;
        if (auto it = std::find(unannounced.begin(), unannounced.end(), other); it != unannounced.end())
            unannounced.erase(it);
        else
            ending.push_back(other);
        // Erasing in place keeps contacts sorted, as the merge in DetectTriggers needs.
        contacts.erase(contacts.begin() + static_cast<long>(i));
    }
    // Both lists are free of c by now, so a nested call for it has no exit to repeat.
    for (Collider* other : ending) {
        if (!IsAlive(other)) continue;
        SendTo(*other, c, false);
        if (notifyOwnObject && IsAlive(&c) && IsAlive(other)) SendTo(c, *other, false);
    }
}

void PhysicsWorld::SendTo(Collider& self, Collider& other, bool enter) {
    GameObject& own = self.GetGameObject();
    GameObject* bodyObject = self.slot && self.slot->body ? &self.slot->body->rb->GetGameObject() : nullptr;
    // The first delivery may destroy the body's object; the reference shows whether it is still
    // there.
    Ref<GameObject> bodyRef(bodyObject);
    Deliver(own, other, enter);
    if (bodyRef && bodyRef.Get() != &own && IsAlive(&other)) Deliver(*bodyRef, other, enter);
}

void PhysicsWorld::Deliver(GameObject& target, Collider& other, bool enter) {
    // A snapshot, as a handler may add or remove components and upset a loop over the live list.
    std::vector<Ref<Component>> list;
    list.reserve(target.Components().size());
    for (auto& comp : target.Components()) list.emplace_back(comp.get());
    for (auto& r : list) {
        Component* comp = r.Get();
        if (!comp || comp->IsDestroyPending() || !comp->IsActiveAndEnabled()) continue;
        if (!IsAlive(&other)) return;
        const char* moment = enter ? "OnTriggerEnter" : "OnTriggerExit";
        // A handler that throws is logged, and the remaining components still get the call.
        try {
            if (enter) comp->OnTriggerEnter(other);
            else comp->OnTriggerExit(other);
        } catch (const std::exception& ex) {
            Log::Error("Exception in " + comp->TypeName() + "." + moment + " on '" + comp->Name() + "': " + ex.what());
        } catch (...) {
            Log::Error("Exception in " + comp->TypeName() + "." + moment + " on '" + comp->Name() +
                       "': unknown exception");
        }
    }
}

}  // namespace engine
