/*
 * Plans the work on one task object at a time and holds the two longer actions it needs: choosing
 * a tool on the wheel and washing a surface. The planners read what the player holds and queue
 * only the next leg, so picking up and putting down, or fetching a tool and using it, come from
 * separate calls. They return false when nothing of their kind is left to do. The two actions are
 * small state machines whose shared state lasts between updates, and washing can queue a tool
 * choice and a new wash of itself if the tool is lost.
 */
#include "app/autoplay/AutoplayDriver.h"

// The level's task objects: bodies, misplaced objects, trash and dirty surfaces, with the tools
// the wheel hands out.

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "app/RouteFinder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiQuery.h"
#include "engine/world/Camera.h"
#include "engine/world/Collider.h"
#include "engine/world/FirstPersonController.h"
#include "engine/world/Physics.h"
#include "engine/world/VehicleController.h"
#include "game/CarEnterHandler.h"
#include "game/CarExitHandler.h"
#include "game/CleanableObject.h"
#include "game/ClientMessagesHandler.h"
#include "game/CrimeMailBtn.h"
#include "game/DeadBody.h"
#include "game/DeadBodyDrop.h"
#include "game/Dustbin.h"
#include "game/LayerUtility.h"
#include "game/Level1.h"
#include "game/LoadingScript.h"
#include "game/MainMenuUIHandler.h"
#include "game/Mop.h"
#include "game/PlayerController.h"
#include "game/RadialMenu.h"
#include "game/RaycastHandler.h"
#include "game/SimpleInteractableObj.h"
#include "game/SimpleObjectDroper.h"
#include "game/SimpleObjectPicker.h"
#include "game/Sponge.h"
#include "game/TaskSystemHandler.h"
#include "game/TaskSystemUIHandler.h"
#include "game/Trash.h"
#include "game/TriggerEnterExit.h"
#include "game/UIHandler.h"
#include "game/WaterBucket.h"
#include "game/WaterSprayBtn.h"
#include "app/autoplay/AutoplayHelpers.h"

namespace app {

using namespace autoplay;

// A body in hand comes first: it is taken to a drop zone, and only with empty hands is the nearest
// unplaced body fetched. The view's player and walker must be set, as they are used here without a
// test.
bool AutoplayDriver::PlanBody() {
    game::PlayerController* pc = view.player.Get();
    glm::vec3 at = view.walker->GetTransform().Position();
    if (game::DeadBody* carried = pc->currentDeadBody.Get()) {
        engine::Ref<game::DeadBody> body(carried);
        planKey = "body:" + carried->GetGameObject().Name();
        // Placed but still held by the player: pressing Place again would be of no use, so the
        // plan only waits for the player's reference to change.
        if (carried->isPlaced) {
            WaitFor("wait for " + carried->GetGameObject().Name() + " to be packed",
                    [this, body] { return !view.player->currentDeadBody || view.player->currentDeadBody.Get() != body.Get(); }, 3);
            return true;
        }
        auto type = carried->myType;
        game::DeadBodyDrop* zone = Nearest<game::DeadBodyDrop>(at, [type](game::DeadBodyDrop& z) {
            return !z.isPlaced && z.myType == type && z.GetGameObject().ActiveInHierarchy();
        });
        if (!zone) {
            Fail("carrying " + carried->GetGameObject().Name() + " but no free drop zone of its type is switched on");
            return true;
        }
        Approach(zone->GetGameObject().Name(), *zone);
        Press("press Place", [] { return game::UIHandler::PlaceButton() ? &game::UIHandler::PlaceButton()->GetGameObject() : nullptr; });
        // A body that no longer exists also ends the wait, so the step cannot hang on a dead
        // reference.
        WaitFor("pack " + carried->GetGameObject().Name(), [body] { return !body || body->isPlaced; }, 3);
        return true;
    }
    game::DeadBody* next = Nearest<game::DeadBody>(at, [](game::DeadBody& b) {
        return !b.isPlaced && b.GetGameObject().ActiveInHierarchy();
    });
    if (!next) return false;
    engine::Ref<game::DeadBody> body(next);
    planKey = "body:" + next->GetGameObject().Name();
    Approach(next->GetGameObject().Name(), *next);
    Press("press Hand", [] { return game::UIHandler::InteractHandObj(); });
    WaitFor("take " + next->GetGameObject().Name(),
            [this, body] { return !body || view.player->currentDeadBody.Get() == body.Get(); }, 3);
    return true;
}

// Works like PlanBody, except that an object may name its own spot. That one is preferred;
// otherwise the nearest spot of the same type is taken.
bool AutoplayDriver::PlanObject() {
    game::PlayerController* pc = view.player.Get();
    glm::vec3 at = view.walker->GetTransform().Position();
    if (game::SimpleObjectPicker* held = pc->currentObjectPicker.Get()) {
        engine::Ref<game::SimpleObjectPicker> object(held);
        std::string name = held->GetGameObject().Name();
        planKey = "object:" + name;
        if (held->isPlaced) {
            WaitFor("wait for " + name + " to settle",
                    [this, object] { return view.player->currentObjectPicker.Get() != object.Get(); }, 3);
            return true;
        }
        game::SimpleObjectDroper* spot = held->myDroper ? held->myDroper->GetComponent<game::SimpleObjectDroper>() : nullptr;
        if (!spot) {
            auto type = held->myType;
            // The filter does not ask whether the spot is active, because a spot that is still
            // switched off is waited for below.
            spot = Nearest<game::SimpleObjectDroper>(at, [type](game::SimpleObjectDroper& s) { return s.myType == type; });
        }
        if (!spot) {
            Fail("holding " + name + " but the scene has no spot of its type");
            return true;
        }
        if (!spot->GetGameObject().ActiveInHierarchy()) {
            engine::Ref<game::SimpleObjectDroper> s(spot);
            WaitFor("wait for the spot of " + name, [s] { return s && s->GetGameObject().ActiveInHierarchy(); }, 3);
            return true;
        }
        Approach(spot->GetGameObject().Name(), *spot);
        Press("press Place", [] { return game::UIHandler::PlaceButton() ? &game::UIHandler::PlaceButton()->GetGameObject() : nullptr; });
        WaitFor("place " + name, [this, object] {
            // Both conditions are needed: if the object were placed but still held, the next plan
            // would start in the branch for held objects.
            return !object || (object->isPlaced && view.player->currentObjectPicker.Get() != object.Get());
        }, 3);
        return true;
    }
    game::SimpleObjectPicker* next = Nearest<game::SimpleObjectPicker>(at, [](game::SimpleObjectPicker& p) {
        return !p.isPlaced && p.GetGameObject().ActiveInHierarchy();
    });
    if (!next) return false;
    engine::Ref<game::SimpleObjectPicker> object(next);
    planKey = "object:" + next->GetGameObject().Name();
    Approach(next->GetGameObject().Name(), *next);
    Press("press Hand", [] { return game::UIHandler::InteractHandObj(); });
    WaitFor("take " + next->GetGameObject().Name(),
            [this, object] { return !object || view.player->currentObjectPicker.Get() == object.Get(); }, 3);
    return true;
}

bool AutoplayDriver::PlanTrash() {
    glm::vec3 at = view.walker->GetTransform().Position();
    game::Trash* next = Nearest<game::Trash>(at, [](game::Trash& t) { return !t.isPicked && t.GetGameObject().ActiveInHierarchy(); });
    if (!next) return false;
    planKey = "trash:" + next->GetGameObject().Name();
    // Checked only after some trash was found, so the dustbin is not fetched for nothing. Choosing
    // it ends this plan, and the next call finds it out and goes to the trash.
    if (!ToolOut("Dustbin")) {
        Choose("Dustbin");
        return true;
    }
    engine::Ref<game::Trash> trash(next);
    Approach(next->GetGameObject().Name(), *next);
    Press("press Hand", [] { return game::UIHandler::InteractHandObj(); });
    WaitFor("collect " + next->GetGameObject().Name(), [trash] { return !trash || trash->isPicked; }, 3);
    return true;
}

// Gets a spray tool out first, then works out from the mesh where to stand, walks there and
// washes. Surfaces without a mesh or vertices are skipped, which also keeps the average below from
// dividing by zero.
bool AutoplayDriver::PlanCleaning() {
    glm::vec3 at = view.walker->GetTransform().Position();
    game::CleanableObject* next = Nearest<game::CleanableObject>(at, [](game::CleanableObject& c) {
        return !c.isCleaned && c.mesh && c.vertexLength > 0 && c.GetGameObject().ActiveInHierarchy();
    });
    if (!next) return false;
    std::string name = next->GetGameObject().Name();
    planKey = "surface:" + name;
    if (!view.spray) {
        Fail(name + " is dirty but the scene has no spray button");
        return true;
    }
    if (!SprayToolOut()) {
        // The bucket being out means that water is on its way, so the plan waits for the spray
        // tool instead of choosing one again.
        if (ToolOut("WaterBucket")) {
            WaitFor("wait for the water", [this] { return SprayToolOut(); }, 6);
            return true;
        }
        Choose("Broom");
        return true;
    }
    // Stand back from the surface on its washed side (a wall) or on the player's side (a floor or a
    // table top), far enough to see all of it.
    engine::Transform& t = next->GetTransform();
    const auto& vertices = next->mesh->Vertices();
    const auto& normals = next->mesh->Normals();
    glm::vec3 centre(0.0f), normal(0.0f);
    for (size_t i = 0; i < vertices.size(); ++i) {
        // Averages in world space, so the object's scale and rotation count. Normals that point
        // opposite ways cancel out; a sum near zero is treated as a floor facing up.
        centre += t.TransformPoint(vertices[i]);
        if (i < normals.size()) normal += t.TransformDirection(normals[i]);
    }
    centre /= static_cast<float>(vertices.size());
    float radius = 0;
    for (const auto& v : vertices) radius = std::max(radius, FlatDistance(t.TransformPoint(v), centre));
    // A wall is a surface whose unit normal is mostly sideways: (0.8, 0.6, 0) has a flat part of
    // 0.8 and is a wall, while (0.6, 0.8, 0) has 0.6 and is not.
    bool wall = glm::length(normal) > 1e-3f && glm::length(Flat(glm::normalize(normal))) > 0.7f;
    glm::vec3 n = glm::length(normal) > 1e-3f ? glm::normalize(normal) : glm::vec3(0, 1, 0);
    // A wall is washed from a fixed distance; for a floor the distance grows with its size, so a
    // radius of 1.5 gives 2.5.
    float distance = wall ? 2.2f : radius + 1.0f;
    auto stand = StandPoint(*next, centre, distance, wall, n, true);
    if (!stand) {
        Fail("no place to stand and wash " + name + " from");
        return true;
    }
    Walk("walk to " + name, *stand, 0.3f, centre);
    Wash(next);
    return true;
}

void AutoplayDriver::Choose(const std::string& entryOp) { Push(MakeChoose(entryOp)); }

// Builds the action without queueing it, so that Choose can push it as usual and MakeWash can put
// it in front. It takes its key from planKey at this moment, so planKey must be set before the
// call.
AutoplayDriver::Action AutoplayDriver::MakeChoose(const std::string& entryOp) {
    // Steps: 0 open the wheel with its button, 1 touch the entry, 2 see the tool come out.
    struct State {
        int step = 0;
        Tap tap;
    };
    Action a;
    a.key = planKey;
    a.what = "choose " + entryOp;
    a.quiet = true;
    a.timeout = 6;
    auto st = std::make_shared<State>();
    a.update = [this, entryOp, st](Action& self) {
        Tap* tap = &st->tap;
        game::RadialMenu* wheel = view.wheel.Get();
        if (!wheel) {
            self.note = "the scene has no tool wheel";
            return Status::Failed;
        }
        bool open = wheel->GetGameObject().ActiveInHierarchy();
        switch (st->step) {
            case 0: {
                // A tap that is half done is allowed to finish before the step changes; the tap is
                // then cleared so the entry gets a fresh one.
                if (open && tap->phase != 1) {
                    *tap = Tap{};
                    st->step = 1;
                    return Status::Running;
                }
                engine::Button* opener = WheelOpener();
                if (!opener) {
                    self.note = "no button opens the tool wheel";
                    return Status::Failed;
                }
                if (tap->phase == 0 && fingers.empty()) Say("open tool wheel");
                // Written before each try, so the note tells which stage was stuck if the action
                // runs out of time.
                self.note = tap->phase == 2 ? "the tool wheel did not open" : "the tool-wheel button cannot be touched";
                TapObject(*tap, &opener->GetGameObject());
                return Status::Running;
            }
            case 1: {  // the wheel closes itself at the click
                // Tested before the check for an open wheel, because a finished tap has already
                // closed it.
                if (tap->phase == 2) {
                    st->step = 2;
                    return Status::Running;
                }
                // The wheel is closed and no tap has begun, so there is no entry to touch yet.
                if (!open && tap->phase == 0) return Status::Running;
                engine::Button* entry = WheelEntry(entryOp);
                if (!entry) {
                    self.note = "the tool wheel has no entry for " + entryOp;
                    return Status::Failed;
                }
                if (tap->phase == 0 && fingers.empty()) Say("choose " + entryOp);
                self.note = "the " + entryOp + " entry cannot be touched";
                if (TapObject(*tap, &entry->GetGameObject()) == Status::Done) st->step = 2;
                return Status::Running;
            }
            default:
                self.note = "the wheel did not hand out the " + entryOp + " tool";
                // The closed wheel alone proves nothing; the action ends only when the tool is
                // seen as well.
                return !open && ToolOut(entryOp) ? Status::Done : Status::Running;
        }
    };
    return a;
}

void AutoplayDriver::Wash(engine::Ref<game::CleanableObject> surface) { Push(MakeWash(std::move(surface))); }

// Holds the spray button and sweeps the water over the surface, always to the dirty spot nearest
// the last one, until the surface counts as clean. When the gauge runs dry the game puts the tool
// away for a refill; the finger comes off and the sweep goes on once the water controls are back.
AutoplayDriver::Action AutoplayDriver::MakeWash(engine::Ref<game::CleanableObject> surface) {
    // Negative values mean "not set": no target vertex, no progress clock, no wait. The set tried
    // holds vertices given up for now, and resets counts how often it was emptied. The high start
    // value of bestDirt lets the first reading count as progress.
    struct State {
        int vertex = -1;
        double vertexSince = 0;
        std::set<int> tried;
        int resets = 0;
        float bestDirt = 2;
        double progressAt = -1;
        glm::vec3 last{0.0f};
        bool haveLast = false;
        double waitSince = -1;  // since when the water controls are away
    };
    Action a;
    a.what = "sweep " + (surface ? surface->GetGameObject().Name() : std::string("?"));
    a.timeout = 120;
    a.key = planKey;
    auto st = std::make_shared<State>();
    a.update = [this, surface, st](Action& self) {
        game::CleanableObject* s = surface.Get();
        game::WaterSprayBtn* spray = view.spray.Get();
        // Can be called repeatedly: the message and the lifting happen only while a finger is
        // down, but the view is released each time.
        auto letGo = [this] {
            if (sprayFinger) {
                EndFinger(sprayFinger);
                Say("release spray");
            }
            ReleaseLook();
        };
        if (!s || s->isCleaned) {
            letGo();
            return Status::Done;
        }
        // The clock starts at the first update and not when the action is built, since the walk
        // queued before it takes time.
        if (st->progressAt < 0) st->progressAt = now;
        if (!spray || !spray->GetGameObject().ActiveInHierarchy()) {
            // The water controls went away: an empty gauge sent the tool off for a refill (the
            // bucket brings it back), or the tool was put down.
            bool wasHolding = sprayFinger.has_value();
            // Lifts the finger only after wasHolding was read, or the message below would be lost.
            letGo();
            if (wasHolding) Say("wait for the water");
            // Time spent without water must not count as a stall.
            st->progressAt = now;
            if (!SprayToolOut() && !ToolOut("WaterBucket")) {
                // The new actions copy planKey, so it is set back to this action's key first. The
                // tool choice is added before the wash, and this action ends, leaving the surface
                // to the new one with a fresh state.
                planKey = self.key;
                insertFront.push_back(MakeChoose("Broom"));
                insertFront.push_back(MakeWash(surface));
                return Status::Done;
            }
            if (st->waitSince < 0) st->waitSince = now;
            if (now - st->waitSince > 8.0) {
                self.note = "the water controls did not come back";
                return Status::Failed;
            }
            return Status::Running;
        }
        // The water is back, so the next absence gets its full 8 seconds again.
        st->waitSince = -1;
        // A spray left on by its toggle keeps spraying without a finger; then only aim it.
        if (!sprayFinger && !spray->isButtonHeld) {
            // The spray finger has to be the interface's pointer, so nothing else may be down.
            if (!fingers.empty()) {
                ReleaseLook();
                return Status::Running;
            }
            if (!engine::UiQuery::IsReachable(spray->GetGameObject())) {
                self.note = "the spray button cannot be touched";
                return Status::Failed;
            }
            sprayFinger = AddFinger(engine::UiQuery::ScreenCenter(spray->GetGameObject()));
            Say("hold spray");
            // Pressing takes up this update; aiming starts with the next one, and the stall clock
            // starts anew from here.
            st->progressAt = now;
            return Status::Running;
        }
        // Progress is measured against the best value, not the last one, so slow cleaning adds up:
        // from 0.500, a fall to 0.499 does not count, but reaching 0.497 does and resets the
        // clock.
        if (s->remainingDirt < st->bestDirt - 0.002f) {
            st->bestDirt = s->remainingDirt;
            st->progressAt = now;
        } else if (now - st->progressAt > kWashStallSeconds) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "the dirt stopped going down at %.3f", static_cast<double>(s->remainingDirt));
            self.note = buf;
            return Status::Failed;
        }

        engine::Transform* nozzle = Nozzle();
        if (!nozzle) {
            self.note = "no water jet is out";
            return Status::Failed;
        }
        const auto& vertices = s->mesh->Vertices();
        const auto& colors = s->vertexColors;
        // Both arrays are indexed by vertex below, so only the part they share is used.
        size_t count = std::min(vertices.size(), colors.size());
        engine::Transform& t = s->GetTransform();
        if (st->vertex >= 0) {
            auto v = static_cast<size_t>(st->vertex);
            // A vertex that has come clean, or is out of range, is simply dropped. One that stays
            // dirty for longer than kVertexSeconds goes into tried, so the search does not pick it
            // again at once.
            if (v >= count || colors[v].r >= kCleanRed) {
                st->vertex = -1;
            } else if (now - st->vertexSince > kVertexSeconds) {
                st->tried.insert(st->vertex);
                st->vertex = -1;
            }
        }
        if (st->vertex < 0) {
            // The search starts from the last spot aimed at, which keeps the sweep short; the
            // first time it starts 2 units ahead of the nozzle.
            glm::vec3 from = st->haveLast ? st->last : nozzle->Position() + nozzle->Forward() * 2.0f;
            // Each round accepts a vertex, rejects one or empties the set. The limit of 64 bounds
            // the work of a single update, as each round scans all the vertices.
            for (int guard = 0; guard < 64 && st->vertex < 0; ++guard) {
                int best = -1;
                float bestDistance = std::numeric_limits<float>::infinity();
                for (size_t i = 0; i < count; ++i) {
                    if (colors[i].r >= kCleanRed || st->tried.count(static_cast<int>(i))) continue;
                    float d = glm::distance(t.TransformPoint(vertices[i]), from);
                    if (d < bestDistance) {
                        bestDistance = d;
                        best = static_cast<int>(i);
                    }
                }
                if (best < 0) {
                    // With tried empty, no dirty vertex was merely skipped, so there is nothing to
                    // retry. Otherwise the skipped ones get another chance, as the nozzle may have
                    // moved; after three such resets the action fails.
                    if (st->tried.empty() || st->resets >= 3) {
                        self.note = "no dirty spot left that the water reaches";
                        return Status::Failed;
                    }
                    st->tried.clear();
                    ++st->resets;
                    continue;
                }
                glm::vec3 p = t.TransformPoint(vertices[static_cast<size_t>(best)]);
                // A vertex the nozzle has no clear view of is set aside, and the next round looks
                // for the nearest of the others.
                if (!Sees(nozzle->Position(), s->GetGameObject(), p, true)) {
                    st->tried.insert(best);
                    continue;
                }
                st->vertex = best;
                st->vertexSince = now;
            }
            // The rounds ran out without a target; tried is kept, so the next update goes on from
            // there.
            if (st->vertex < 0) return Status::Running;
        }
        glm::vec3 p = t.TransformPoint(vertices[static_cast<size_t>(st->vertex)]);
        // Noted at each update, so when this vertex is done the next search begins here.
        st->last = p;
        st->haveLast = true;
        // Turns the nozzle's transform rather than the camera's when a jet is active, since it is
        // the water that has to meet the spot.
        TurnToward(*nozzle, p);
        return Status::Running;
    };
    return a;
}

}  // namespace app
