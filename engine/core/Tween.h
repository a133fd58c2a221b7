#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Transform;

enum class Ease { Linear, OutQuad, InOutQuad, InQuad };

// A running tween; OnComplete sets the callback that runs once the end value is reached.
class Tween {
public:
    Tween& OnComplete(std::function<void()> fn) {
        onComplete = std::move(fn);
        return *this;
    }
    Tween& SetEase(Ease e) {
        ease = e;
        return *this;
    }
    bool IsComplete() const { return done; }

private:
    friend class Tweens;
    enum class Kind { Position, Rotation, LocalEuler, LocalScale };
    Kind kind;
    Ref<Transform> target;
    glm::vec3 fromV{0}, toV{0};
    glm::quat fromQ{1, 0, 0, 0}, toQ{1, 0, 0, 0};
    float duration = 0, elapsed = 0;
    Ease ease = Ease::OutQuad;
    bool done = false;
    std::function<void()> onComplete;
};

// Tweens of transforms in game seconds, from the value at the start to an end value fixed then.
// A tween runs to its end unless its object is destroyed. Default easing: out-quad.
class Tweens {
public:
    static Tween& Move(Transform& t, const glm::vec3& worldEnd, float seconds);
    static Tween& Rotate(Transform& t, const glm::quat& worldEnd, float seconds);
    static Tween& LocalRotate(Transform& t, const glm::vec3& localEulerEnd, float seconds);
    static Tween& Scale(Transform& t, const glm::vec3& localEnd, float seconds);

    void Update(float dt);
    size_t RunningCount() const { return running.size(); }

private:
    static std::unique_ptr<Tween> Make(Transform& t, float seconds);
    static Tween& Add(std::unique_ptr<Tween> tw);
    Tween& AddImpl(std::unique_ptr<Tween> tw);
    std::vector<std::unique_ptr<Tween>> running;
};

}  // namespace engine
