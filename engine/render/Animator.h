#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/AnimatorState.h"

namespace engine {

// Plays one state at a time in game time, scaled by `speed` (0 freezes it where it is). Starts in
// `defaultState`, or the first state when that is empty.
class Animator : public Component {
public:
    float speed = 1;  // playback rate; 0 pauses, negative is clamped to 0
    std::vector<AnimatorState> states;
    std::string defaultState;

    // Switches to the named state from its start; an unknown name changes nothing and is logged.
    void Play(const std::string& state);
    const std::string& CurrentState() const { return current; }
    bool IsInState(const std::string& state) const { return current == state; }
    bool HasState(const std::string& state) const { return Find(state) != nullptr; }
    // Seconds into the current state, and that time over the state's length (whole loops counted,
    // held at 1 for a state that does not loop).
    float StateTime() const { return stateTime; }
    float NormalizedTime() const;

    void Awake() override;
    void Update() override;

    static void Reflect(TypeBuilder<Animator>& t) {
        t.Field("speed", &Animator::speed)
            .Field("states", &Animator::states)
            .Field("defaultState", &Animator::defaultState)
            .Op("Play", &Animator::Play);
    }

private:
    const AnimatorState* Find(const std::string& state) const;
    void ApplyPose();
    std::string current;
    float stateTime = 0;
    glm::vec3 restPosition{0}, restEuler{0};
};

}  // namespace engine
