/*
 * Swings an object around the local pose captured on waking, following a clock that restarts with
 * each newly played state. Update advances that clock and ApplyPose turns it into an offset
 * through NormalizedTime. Awake has to run first, since every pose is built from the rest pose it
 * records.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

const AnimatorState* Animator::Find(const std::string& state) const {
    for (auto& s : states)
        if (s.name == state) return &s;
    return nullptr;
}

void Animator::Awake() {
    restPosition = GetTransform().LocalPosition();
    restEuler = GetTransform().LocalEulerAngles();
    // An unknown default state doesn't fall back to the first one: nothing is current, and Update
    // idles until Play succeeds.
    if (!defaultState.empty() && Find(defaultState)) current = defaultState;
    else if (!defaultState.empty())
        Log::Warning("Animator on '" + GetGameObject().Name() + "': no state named '" + defaultState + "'");
    else if (!states.empty()) current = states.front().name;
}

void Animator::Play(const std::string& state) {
    if (!Find(state)) {
        Log::Warning("Animator.Play on '" + GetGameObject().Name() + "': no state named '" + state + "'");
        return;
    }
    current = state;
    stateTime = 0;
    ApplyPose();
}

float Animator::NormalizedTime() const {
    const AnimatorState* s = Find(current);
    if (!s || s->length <= 0) return 0;
    float t = stateTime / s->length;
    // A looping state at 4.5 s with length 2 gives 2.25, whose sine phase is 1, the full
    // amplitude.
    return s->loop ? t : std::min(t, 1.0f);
}

void Animator::Update() {
    if (current.empty()) return;
    stateTime += Runtime::Current().deltaTime * std::max(speed, 0.0f);
    ApplyPose();
}

void Animator::ApplyPose() {
    const AnimatorState* s = Find(current);
    if (!s || (s->moveAmplitude == glm::vec3(0) && s->turnAmplitude == glm::vec3(0))) return;
    float phase = std::sin(glm::two_pi<float>() * NormalizedTime());
    // Adding to the rest pose, not the present one, keeps offsets from piling up frame after
    // frame.
    GetTransform().SetLocalPosition(restPosition + s->moveAmplitude * phase);
    GetTransform().SetLocalEulerAngles(restEuler + s->turnAmplitude * phase);
}

}  // namespace engine
