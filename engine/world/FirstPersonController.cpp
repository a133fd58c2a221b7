/*
 * Moves a kinematic upright capsule by casting it through the physics world and writing the
 * position it reaches to the transform. Each frame turns the view, pushes the capsule out of
 * overlaps, then takes it up, along and down; these steps work on a local position that reaches
 * the transform once, at the end. Whether the last frame ended on a floor decides if steps are
 * climbed and the floor is followed downwards. Look angles are read back from the transforms
 * before each turn, so the transforms hold the true view.
 */
#include "engine/world/FirstPersonController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/world/CapsuleCollider.h"
#include "engine/world/Physics.h"
#include "engine/world/PhysicsWorld.h"
#include "engine/world/Rigidbody.h"

namespace engine {

namespace {
float WrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    return d < 0 ? d + 360.0f : d;
}
// Maps an angle to above -180 and up to 180, so 350 becomes -10. Pitch needs this before it is
// clamped between a negative and a positive limit.
float Signed(float d) {
    d = WrapDegrees(d);
    return d > 180.0f ? d - 360.0f : d;
}
}  // namespace

void FirstPersonController::Awake() {
    GameObject& o = GetGameObject();
    Rigidbody* rb = o.GetComponent<Rigidbody>();
    if (!rb) rb = o.AddComponent<Rigidbody>();
    // Forced on a body that was already there too, because gravity and position are worked out in
    // Update.
    rb->isKinematic = true;
    rb->useGravity = false;
    if (!o.GetComponent<CapsuleCollider>()) {
        auto* cap = o.AddComponent<CapsuleCollider>();
        cap->radius = 0.3f;
        cap->height = 1.8f;
        // Half the height, which puts the capsule's bottom at the object's origin.
        cap->center = {0, 0.9f, 0};
    }
    if (!playerCamera)
        for (Transform* child : GetTransform().Children())
            if (Camera* cam = child->GetGameObject().GetComponentInChildren<Camera>(true)) {
                playerCamera = cam;
                break;
            }
}

// Makes Yaw() and Pitch() match the scene before the first drag.
void FirstPersonController::Start() { ReadLook(); }

void FirstPersonController::ReadLook() {
    // Whoever else turned the body or the camera since the last frame is respected.
    yaw = GetTransform().EulerAngles().y;
    // Without a camera the last pitch stands.
    if (Camera* cam = playerCamera.Get()) pitch = Signed(cam->GetTransform().LocalEulerAngles().x);
}

FirstPersonController::Capsule FirstPersonController::Shape() const {
    Capsule c{{0, 0.9f, 0}, 0.3f, 0.6f};
    const Transform& t = GetTransform();
    if (const auto* cap = GetGameObject().GetComponent<CapsuleCollider>()) {
        glm::vec3 s = glm::abs(t.LossyScale());
        // Goes through the transform, so the offset includes the object's rotation and scale.
        c.offset = t.TransformPoint(cap->center) - t.Position();
        c.radius = std::max(1e-3f, cap->radius * std::max(s.x, s.z));
        // Height 1.8 and radius 0.3 leave 0.6 at scale 1. A capsule shorter than two radii becomes
        // a sphere, with half at 0.
        c.half = std::max(0.0f, cap->height * s.y * 0.5f - c.radius);
    }
    return c;
}

glm::vec2 FirstPersonController::MoveInput() const {
    glm::vec2 m = Input::MoveStick();
    if (Input::GetKey("w") || Input::GetKey("up")) m.y += 1;
    if (Input::GetKey("s") || Input::GetKey("down")) m.y -= 1;
    if (Input::GetKey("d") || Input::GetKey("right")) m.x += 1;
    if (Input::GetKey("a") || Input::GetKey("left")) m.x -= 1;
    float len = glm::length(m);
    // w and d together give (1, 1), cut to about (0.71, 0.71) so diagonals are no faster. A stick
    // pushed halfway keeps its shorter length and walks slower.
    return len > 1 ? m / len : m;
}

void FirstPersonController::Look() {
    glm::vec2 drag{0.0f};
    int count = Input::TouchCount();
    // While any finger is down the mouse is not read, so one drag cannot count twice.
    if (count > 0) {
        float startX = touchLookStart * Input::ScreenSize().x;
        for (int i = 0; i < count; ++i) {
            Touch t = Input::GetTouch(i);
            auto it = lookTouches.find(t.fingerId);
            if (t.phase == TouchPhase::Began) {
                // Where a finger lands decides its role for the whole touch: one that starts on
                // the left is never stored, even if it later crosses startX.
                if (t.position.x >= startX) lookTouches[t.fingerId] = t.position;
                continue;
            }
            if (it == lookTouches.end()) continue;
            drag += t.position - it->second;
            it->second = t.position;
            // Erased only after its last movement has been added to the drag.
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) lookTouches.erase(it);
        }
    } else {
        lookTouches.clear();
        if (Input::GetMouseButton(0)) drag = Input::MouseDelta();
    }
    if (drag == glm::vec2(0.0f)) return;
    ReadLook();
    yaw = WrapDegrees(yaw + drag.x * lookSensitivity);
    // Screen y grows upwards and negative pitch looks up, hence the minus: a drag of (100, 40) at
    // 0.15 adds 15 to yaw and takes 6 from pitch.
    pitch = std::clamp(pitch - drag.y * lookSensitivity, minimumPitch, maximumPitch);
    GetTransform().SetRotation(Transform::EulerToQuat({0, yaw, 0}));
    if (Camera* cam = playerCamera.Get()) {
        glm::vec3 e = cam->GetTransform().LocalEulerAngles();
        cam->GetTransform().SetLocalEulerAngles({pitch, e.y, e.z});
    }
}

// The inverse of Look: the angles still to turn, divided by degrees per pixel. A target at the eye
// or a sensitivity of zero or less gives no drag, which also avoids dividing by zero.
glm::vec2 FirstPersonController::DragToLookAt(const glm::vec3& target) const {
    const Camera* cam = playerCamera.Get();
    glm::vec3 eye = cam ? cam->GetTransform().Position() : GetTransform().Position();
    glm::vec3 d = target - eye;
    float len = glm::length(d);
    if (len < 1e-5f || lookSensitivity <= 0) return glm::vec2(0.0f);
    d /= len;
    float wantYaw = glm::degrees(std::atan2(d.x, d.z));
    float wantPitch = std::clamp(glm::degrees(-std::asin(std::clamp(d.y, -1.0f, 1.0f))), minimumPitch, maximumPitch);
    float nowYaw = GetTransform().EulerAngles().y;
    float nowPitch = cam ? Signed(cam->GetTransform().LocalEulerAngles().x) : pitch;
    // Signed picks the short way round: from yaw 350 to 10 is 20 degrees, about 133 pixels at
    // 0.15, not -340.
    return {Signed(wantYaw - nowYaw) / lookSensitivity, -(wantPitch - nowPitch) / lookSensitivity};
}

bool FirstPersonController::Sweep(const glm::vec3& position, const Capsule& c, const glm::vec3& dir, float distance,
                                  RaycastHit& hit) {
    PhysicsWorld& world = Runtime::Current().System<PhysicsWorld>();
    glm::vec3 center = position + c.offset;
    glm::vec3 up(0, c.half, 0);
    return world.CapsuleCast(center - up, center + up, c.radius, dir, hit, distance,
                             world.CollisionMask(GetGameObject().Layer()), QueryTriggerInteraction::Ignore,
                             GetGameObject().GetComponent<Rigidbody>(), true);
}

// Run before any sweep, since a capsule cast does not report shapes it already overlaps at its
// start. Repeats because leaving one shape can push the capsule into another.
glm::vec3 FirstPersonController::Depenetrate(glm::vec3 position, const Capsule& c) {
    PhysicsWorld& world = Runtime::Current().System<PhysicsWorld>();
    const Rigidbody* self = GetGameObject().GetComponent<Rigidbody>();
    int mask = world.CollisionMask(GetGameObject().Layer());
    for (int i = 0; i < 4; ++i) {
        glm::vec3 center = position + c.offset;
        glm::vec3 up(0, c.half, 0);
        glm::vec3 push = world.CapsulePenetration(center - up, center + up, c.radius, mask, self);
        float len = glm::length(push);
        if (len < 1e-4f) break;
        // Goes half a skin further than the overlap: a push of 0.1 with skin 0.02 becomes 0.11.
        position += push * ((len + skinWidth * 0.5f) / len);
    }
    return position;
}

// Each pass advances to a skin's width from the obstacle and turns the remaining move along its
// surface. What is left after four passes is dropped, which bounds the work in tight corners.
glm::vec3 FirstPersonController::Slide(glm::vec3 position, glm::vec3 move, const Capsule& c, bool horizontal) {
    float walkable = std::cos(glm::radians(slopeLimit));
    for (int i = 0; i < 4; ++i) {
        float dist = glm::length(move);
        if (dist < 1e-5f) break;
        glm::vec3 dir = move / dist;
        RaycastHit hit;
        if (!Sweep(position, c, dir, dist + skinWidth, hit)) {
            position += move;
            break;
        }
        // With skin 0.02, a move of 0.05 that hits at 0.04 travels 0.02 and leaves 0.03 to slide.
        float travel = std::max(0.0f, hit.distance - skinWidth);
        position += dir * std::min(travel, dist);
        glm::vec3 rest = dir * std::max(0.0f, dist - travel);
        glm::vec3 n = hit.normal;
        if (horizontal && n.y < walkable) {
            n.y = 0;  // a wall, however tilted, only stops the walk
            float nl = glm::length(n);
            // The normal was vertical, so it has no sideways part to slide along.
            if (nl < 1e-4f) break;
            n /= nl;
        }
        move = rest - n * glm::dot(rest, n);
    }
    return position;
}

// The capsule's round end can meet a stair edge with a steep normal although the tread is flat, so
// a steep hit gets a second look.
bool FirstPersonController::Walkable(const RaycastHit& hit, const glm::vec3& position) const {
    float limit = std::cos(glm::radians(slopeLimit));
    if (hit.normal.y >= limit) return true;
    if (hit.normal.y <= 0) return false;
    // Resting on an edge: the surface on either side of it decides.
    glm::vec3 away = hit.point - position;
    away.y = 0;
    if (glm::length(away) < 1e-4f) return false;
    away = glm::normalize(away) * 0.02f;
    PhysicsWorld& world = Runtime::Current().System<PhysicsWorld>();
    for (const glm::vec3& side : {away, -away}) {
        RaycastHit probe;
        // Starts 0.05 above the contact and reaches 0.05 below it, 0.02 to either side; one
        // walkable side is enough.
        if (world.Raycast(hit.point + side + glm::vec3(0, 0.05f, 0), {0, -1, 0}, probe, 0.1f,
                          world.CollisionMask(GetGameObject().Layer()), QueryTriggerInteraction::Ignore,
                          GetGameObject().GetComponent<Rigidbody>()) &&
            probe.normal.y >= limit)
            return true;
    }
    return false;
}

// Leaves vertical speed and the grounded state to the next Update. The result includes any push
// out of an overlap, so it can differ from zero for a zero displacement.
glm::vec3 FirstPersonController::Move(const glm::vec3& displacement) {
    glm::vec3 start = GetTransform().Position();
    Capsule c = Shape();
    glm::vec3 p = Depenetrate(start, c);
    p = Slide(p, displacement, c, false);
    GetTransform().SetPosition(p);
    return p - start;
}

void FirstPersonController::Update() {
    float dt = Runtime::Current().deltaTime;
    if (readInput) Look();
    // Comes after Look, so the view still turns while time stands still; the division by dt below
    // needs it positive.
    if (dt <= 0) return;

    Transform& t = GetTransform();
    glm::vec3 start = t.Position();
    Capsule c = Shape();
    glm::vec3 p = Depenetrate(start, c);
    RaycastHit hit;

    glm::vec2 input = readInput ? MoveInput() : glm::vec2(0.0f);
    glm::vec3 forward = t.Forward(), right = t.Right();
    // Flattened and normalized again, so a tilted body walks level at full speed.
    forward.y = right.y = 0;
    if (glm::length(forward) > 1e-4f) forward = glm::normalize(forward);
    if (glm::length(right) > 1e-4f) right = glm::normalize(right);
    glm::vec3 walk = (right * input.x + forward * input.y) * walkSpeed * dt;

    // Step up first so a low edge is walked over, then walk, then come down onto the floor.
    float climbed = 0;
    bool wasGrounded = grounded;
    if (wasGrounded && stepOffset > 0 && glm::length(walk) > 0) {
        climbed = Sweep(p, c, {0, 1, 0}, stepOffset + skinWidth, hit) ? std::max(0.0f, hit.distance - skinWidth) : stepOffset;
        p.y += climbed;
    }
    p = Slide(p, walk, c, true);

    verticalSpeed += Physics::Gravity().y * gravityMultiplier * dt;
    if (wasGrounded && verticalSpeed < 0) verticalSpeed = std::max(verticalSpeed, Physics::Gravity().y * gravityMultiplier * dt);
    float fall = std::max(0.0f, -verticalSpeed * dt);
    float rise = std::max(0.0f, verticalSpeed * dt);
    if (rise > 0) p = Slide(p, {0, rise, 0}, c, false);
    // Extra reach that keeps the capsule on the floor down stairs and slopes; it counts only if a
    // walkable floor is found.
    float snap = wasGrounded ? stepOffset : 0.0f;
    float down = climbed + fall + snap;
    grounded = false;
    if (down > 0 && Sweep(p, c, {0, -1, 0}, down + skinWidth, hit)) {
        float travel = std::max(0.0f, hit.distance - skinWidth);
        if (Walkable(hit, p)) {
            // Onto a 0.2 step with stepOffset 0.3: up 0.3, along, down 0.1, ending 0.2 higher.
            p.y -= std::min(travel, down);
            grounded = true;
            verticalSpeed = 0;
        } else if (travel <= climbed + fall) {
            p.y -= travel;
            p = Slide(p, {0, -(climbed + fall - travel), 0}, c, false);
        } else {
            p.y -= climbed + fall;
        }
    } else if (verticalSpeed <= 0) {
        p.y -= climbed + fall;
    }
    t.SetPosition(p);
    velocity = (p - start) / dt;
}

}  // namespace engine
