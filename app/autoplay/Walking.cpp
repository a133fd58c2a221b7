#include "app/autoplay/AutoplayDriver.h"

// Walking and looking: routes across the floor, where to stand, turning the view.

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

void AutoplayDriver::Approach(const std::string& name, engine::Component& target) {
    auto aim = AimPoint(target);
    glm::vec3 point = aim.value_or(target.GetTransform().Position());
    float reach = view.gaze->interactDistance - options.lookSlack;
    float eyeY = view.walker->GetTransform().Position().y + EyeHeight();
    float dv = eyeY - point.y;
    float flatReach = std::sqrt(std::max(0.0f, reach * reach - dv * dv));
    float distance = std::clamp(flatReach - 0.3f, 0.7f, 1.5f);
    auto stand = StandPoint(target, point, distance, false, glm::vec3(0, 1, 0), false);
    glm::vec3 goal = stand.value_or(point);
    Walk("walk to " + name, goal, 0.3f, point);
    LookAt("look at " + name, engine::Ref<engine::Component>(&target));
}

// A free place on the floor at `distance` from the aim point from which the object can be seen;
// later attempts for the same object come from further round.
std::optional<glm::vec3> AutoplayDriver::StandPoint(engine::Component& target, const glm::vec3& aim, float distance,
                                                    bool alongNormal, const glm::vec3& normal, bool throughTriggers) {
    glm::vec3 feet = view.walker->GetTransform().Position();
    glm::vec3 dir0 = alongNormal ? Flat(normal) : Flat(feet - aim);
    if (glm::length(dir0) < 1e-3f) dir0 = glm::vec3(0, 0, -1);
    dir0 = glm::normalize(dir0);
    int attempt = attempts.count(planKey) ? attempts[planKey] : 0;
    const float turns[] = {0, 35, -35, 70, -70, 110, -110, 145, -145, 180};
    std::optional<glm::vec3> fallback;
    for (float turn : turns) {
        glm::vec3 dir = RotateY(dir0, turn + 70.0f * static_cast<float>(attempt));
        glm::vec3 goal = Flat(aim) + dir * distance;
        goal.y = feet.y;
        if (!StandsFree(goal)) continue;
        if (!fallback) fallback = goal;
        if (Sees(goal + glm::vec3(0, EyeHeight(), 0), target.GetGameObject(), aim, throughTriggers)) return goal;
    }
    return fallback;
}

void AutoplayDriver::Walk(const std::string& label, glm::vec3 goal, float radius, glm::vec3 lookPoint,
                          std::function<bool()> arrived) {
    struct State {
        float best = std::numeric_limits<float>::infinity();  // least way left so far, metres
        double bestAt = 0;                                     // when it was reached
        bool planned = false;
        std::vector<glm::vec3> route;  // waypoints round what stands in the way; empty: straight on
        size_t next = 0;               // the waypoint walked to
        int replans = 0;
    };
    Action a;
    a.what = label;
    a.timeout = 60;
    auto st = std::make_shared<State>();
    a.update = [this, goal, radius, lookPoint, arrived, st](Action& self) {
        engine::Transform& body = view.walker->GetTransform();
        glm::vec3 pos = body.Position();
        glm::vec3 d = Flat(goal - pos);
        float dist = glm::length(d);
        if (dist <= radius || (arrived && arrived())) return Status::Done;
        RouteFinder routes(NavigationMask());
        // Straight on when nothing stands in the way, else round it on a route through the floor.
        if (!st->planned) {
            st->planned = true;
            if (!routes.Clear(pos, goal)) st->route = routes.Find(pos, goal);
        }
        glm::vec3 aim = goal;
        float left = dist;
        if (!st->route.empty()) {
            const auto& r = st->route;
            while (st->next + 1 < r.size() && FlatDistance(pos, r[st->next]) < 0.3f) ++st->next;
            // Cut corners: the furthest waypoint ahead that can be walked to straight.
            for (size_t k = std::min(r.size() - 1, st->next + 10); k > st->next; --k)
                if (routes.Clear(pos, r[k])) {
                    st->next = k;
                    break;
                }
            aim = r[st->next];
            left = FlatDistance(pos, aim);
            for (size_t k = st->next; k + 1 < r.size(); ++k) left += FlatDistance(r[k], r[k + 1]);
        }
        if (left < st->best - 0.05f) {
            st->best = left;
            st->bestAt = now;
        } else if (now - st->bestAt > kWalkStallSeconds) {
            if (st->replans < 2) {
                ++st->replans;
                st->route = routes.Find(pos, goal);
                st->next = 0;
                st->best = std::numeric_limits<float>::infinity();
                st->bestAt = now;
                return Status::Running;
            }
            self.note = "no way through, " + Metres(dist) + " short";
            return Status::Failed;
        }
        if (engine::Camera* eye = Eye()) TurnToward(eye->GetTransform(), lookPoint);
        glm::vec3 dir;
        if (st->route.empty()) {
            dir = Steer(pos, d / dist, std::min(dist, 1.2f));
        } else {
            glm::vec3 to = Flat(aim - pos);
            dir = glm::length(to) > 1e-4f ? glm::normalize(to) : d / dist;
        }
        glm::vec3 fwd = Flat(body.Forward()), right = Flat(body.Right());
        if (glm::length(fwd) > 1e-4f) fwd = glm::normalize(fwd);
        if (glm::length(right) > 1e-4f) right = glm::normalize(right);
        float speed = std::min(1.0f, 0.25f + dist / 0.8f);
        moveStick = glm::vec2(glm::dot(dir, right), glm::dot(dir, fwd)) * speed;
        return Status::Running;
    };
    Push(std::move(a));
}

void AutoplayDriver::LookAt(const std::string& label, engine::Ref<engine::Component> target) {
    struct State {
        int corner = 0;          // 0: the middle of its box, then the corners in turn
        double aimedSince = -1;  // since when the view has been on the point
    };
    Action a;
    a.what = label;
    a.timeout = 5;
    auto st = std::make_shared<State>();
    a.update = [this, target, st](Action& self) {
        engine::Component* t = target.Get();
        if (!t) return Status::Done;
        if (Gazing(*t)) return Status::Done;
        engine::Camera* eye = Eye();
        auto aim = AimPoint(*t);
        if (!eye || !aim) {
            self.note = "it has no collider for the gaze to find";
            return Status::Failed;
        }
        // Once aimed at the middle, try the corners of its box: something may hide the middle.
        glm::vec3 point = *aim;
        const glm::vec3 corners[] = {{0, 1, 0}, {1, 0, 1}, {-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {0, -1, 0}};
        if (auto* c = t->GetGameObject().GetComponent<engine::Collider>(); c && st->corner > 0)
            point += corners[st->corner - 1] * (c->GetBounds().Extents() * 0.6f);
        glm::vec3 f = eye->GetTransform().Forward();
        glm::vec3 want = point - eye->GetTransform().Position();
        float off = glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(f), glm::normalize(want)), -1.0f, 1.0f)));
        if (off < kAimedDegrees) {
            if (st->aimedSince < 0) st->aimedSince = now;
            if (now - st->aimedSince > 0.4) {
                if (st->corner >= 6) {
                    self.note = "the gaze ray does not reach it from here";
                    return Status::Failed;
                }
                ++st->corner;
                st->aimedSince = -1;
            }
        } else {
            st->aimedSince = -1;
        }
        TurnToward(eye->GetTransform(), point);
        return Status::Running;
    };
    Push(std::move(a));
}

// Drags the look finger so that the eye's forward axis swings towards the point, at most
// maxTurnPerFrame degrees a frame. A finger near the edge of the screen is lifted and put down
// again at the anchor, as a thumb would.
void AutoplayDriver::TurnToward(const engine::Transform& eye, const glm::vec3& point) {
    engine::FirstPersonController* walker = view.walker.Get();
    if (!walker || walker->lookSensitivity <= 0) return;
    glm::vec3 want = point - eye.Position();
    if (glm::length(want) < 1e-4f) return;
    glm::vec2 have = Angles(eye.Forward()), need = Angles(want);
    glm::vec2 delta(Wrap180(need.x - have.x), need.y - have.y);
    float biggest = std::max(std::abs(delta.x), std::abs(delta.y));
    if (biggest > options.maxTurnPerFrame) delta *= options.maxTurnPerFrame / biggest;
    glm::vec2 drag(delta.x / walker->lookSensitivity, -delta.y / walker->lookSensitivity);

    if (!lookFinger) {
        // A new finger goes down first; the drag starts with the next frame.
        if (sprayFinger || fingers.empty()) lookFinger = AddFinger(LookAnchor());
        return;
    }
    Finger* f = nullptr;
    for (auto& g : fingers)
        if (g.id == *lookFinger) f = &g;
    if (!f || f->phase == engine::TouchPhase::Began) return;
    glm::vec2 screen = engine::Input::ScreenSize();
    glm::vec2 next = f->position + drag;
    float left = std::max(0.35f, walker->touchLookStart + 0.05f) * screen.x;
    if (next.x < left || next.x > 0.97f * screen.x || next.y < 0.04f * screen.y || next.y > 0.96f * screen.y) {
        ReleaseLook();
        return;
    }
    if (drag != glm::vec2(0.0f)) {
        f->position = next;
        f->phase = engine::TouchPhase::Moved;
    }
}

glm::vec2 AutoplayDriver::LookAnchor() {
    glm::vec2 screen = engine::Input::ScreenSize();
    const glm::vec2 candidates[] = {{0.66f, 0.5f}, {0.66f, 0.7f}, {0.66f, 0.3f}, {0.55f, 0.5f}, {0.8f, 0.8f}, {0.5f, 0.85f}};
    for (glm::vec2 c : candidates) {
        glm::vec2 p = c * screen;
        if (!engine::UiQuery::TopmostAt(p)) return p;
    }
    return candidates[0] * screen;
}

int AutoplayDriver::NavigationMask() const {
    int mask = engine::Layers::DefaultRaycastMask & ~engine::Layers::Bit(game::LayerUtility::HeldLayer);
    if (view.walker) mask &= ~engine::Layers::Bit(view.walker->GetGameObject().Layer());
    return mask;
}

// The walking direction: straight on when the player's capsule fits, else the nearest turn that does.
glm::vec3 AutoplayDriver::Steer(const glm::vec3& from, const glm::vec3& direction, float length) const {
    const float turns[] = {0, 25, -25, 50, -50, 75, -75, 100, -100};
    for (float turn : turns) {
        glm::vec3 dir = RotateY(direction, turn);
        engine::RaycastHit hit;
        if (!engine::Physics::CapsuleCast(from + glm::vec3(0, 0.65f, 0), from + glm::vec3(0, 1.5f, 0), 0.3f, dir, hit, length,
                                          NavigationMask(), engine::QueryTriggerInteraction::Ignore))
            return dir;
    }
    return direction;
}

// Nothing taller than a step stands where the player's capsule would be, and there is ground.
bool AutoplayDriver::StandsFree(const glm::vec3& feet) const { return RouteFinder(NavigationMask()).StandsFree(feet); }

// The first thing a ray from the eye towards the point meets is the object. The gaze sees trigger
// volumes as the physics settings say; water passes through them.
bool AutoplayDriver::Sees(const glm::vec3& eye, const engine::GameObject& object, const glm::vec3& point,
                          bool throughTriggers) const {
    glm::vec3 d = point - eye;
    float length = glm::length(d);
    if (length < 1e-3f) return true;
    engine::RaycastHit hit;
    auto triggers = throughTriggers ? engine::QueryTriggerInteraction::Ignore : engine::QueryTriggerInteraction::UseGlobal;
    if (!engine::Physics::Raycast(eye, d / length, hit, length + 0.3f, NavigationMask(), triggers)) return false;
    return hit.collider && &hit.collider->GetGameObject() == &object;
}

}  // namespace app
