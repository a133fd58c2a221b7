#pragma once
// Shared by the autoplay driver's files; not for use outside app/autoplay.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/TriggerEnterExit.h"

namespace app::autoplay {

inline constexpr float kAimedDegrees = 0.6f;     // the view counts as on target within this angle
inline constexpr float kCleanRed = 0.9f;         // a vertex this bright needs no more water
inline constexpr double kVertexSeconds = 0.7;    // longest hold on one dirty spot before moving on
inline constexpr double kWashStallSeconds = 8;   // spraying this long without the dirt going down is stuck
inline constexpr int kMaxAttempts = 3;           // tries per task object before the run gives up
inline constexpr double kWalkStallSeconds = 3;   // walking this long without getting nearer is stuck

inline float Wrap180(float degrees) {
    degrees = std::fmod(degrees + 180.0f, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    return degrees - 180.0f;
}

inline glm::vec3 Flat(glm::vec3 v) {
    v.y = 0;
    return v;
}

inline float FlatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(Flat(a - b)); }

inline glm::vec3 RotateY(const glm::vec3& v, float degrees) {
    float r = glm::radians(degrees), c = std::cos(r), s = std::sin(r);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// Yaw and pitch of a direction in the first-person controller's convention (yaw about +Y from +Z
// towards +X, pitch positive downwards), degrees.
inline glm::vec2 Angles(const glm::vec3& dir) {
    glm::vec3 d = glm::normalize(dir);
    return {glm::degrees(std::atan2(d.x, d.z)), glm::degrees(-std::asin(std::clamp(d.y, -1.0f, 1.0f)))};
}

inline bool Active(const engine::Component* c) { return c && c->GetGameObject().ActiveInHierarchy(); }

inline bool Active(const engine::Ref<engine::GameObject>& o) { return o && o->ActiveInHierarchy(); }

inline bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether one of the event's scene bindings calls that operation ("Target.Component.Op").
inline bool BindsOp(const engine::Event<>& event, const std::string& op) {
    for (const auto& call : event.persistent)
        if (EndsWith(call.description, "." + op)) return true;
    return false;
}

// A trigger whose entry arms the car's Enter button: a way into the car.
inline bool ArmsEnter(const game::TriggerEnterExit& trigger) { return BindsOp(trigger.TagEnterEvent, "SetEnterCarFunctions"); }

template <class T, class P>
T* Nearest(const glm::vec3& from, P&& wanted) {
    T* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (T* t : engine::FindObjectsOfType<T>(true)) {
        if (!wanted(*t)) continue;
        float d = glm::distance(from, t->GetTransform().Position());
        if (d < bestDistance) {
            bestDistance = d;
            best = t;
        }
    }
    return best;
}

inline std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

inline std::string Metres(float m) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f m", static_cast<double>(m));
    return buf;
}

}  // namespace app::autoplay
