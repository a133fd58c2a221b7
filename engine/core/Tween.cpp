/*
 * Eases transforms from the value they have when the tween is made to a fixed end value. The
 * static starters build a Tween and queue it with the current runtime's Tweens. Update then
 * advances each one, writes the eased value through the matching Transform setter and drops
 * finished tweens at the end.
 */
#include "engine/core/Tween.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {
float Apply(Ease e, float t) {
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        // The two halves meet at 0.5: 0.25 gives 0.125 and 0.75 gives 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    }
    return t;
}
}  // namespace

Tween& Tweens::Add(std::unique_ptr<Tween> tw) { return Runtime::Current().GetTweens().AddImpl(std::move(tw)); }

// Each Tween has its own heap block, so the returned reference survives growth of the list, but
// only until the Update that finishes the tween.
Tween& Tweens::AddImpl(std::unique_ptr<Tween> tw) {
    running.push_back(std::move(tw));
    return *running.back();
}

std::unique_ptr<Tween> Tweens::Make(Transform& t, float seconds) {
    auto tw = std::make_unique<Tween>();
    tw->target = Ref<Transform>(&t);
    tw->duration = seconds;
    return tw;
}

Tween& Tweens::Move(Transform& t, const glm::vec3& end, float seconds) {
    auto tw = Make(t, seconds);
    tw->kind = Tween::Kind::Position;
    tw->fromV = t.Position();
    tw->toV = end;
    return Add(std::move(tw));
}

Tween& Tweens::Rotate(Transform& t, const glm::quat& end, float seconds) {
    auto tw = Make(t, seconds);
    tw->kind = Tween::Kind::Rotation;
    tw->fromQ = t.Rotation();
    tw->toQ = end;
    return Add(std::move(tw));
}

Tween& Tweens::LocalRotate(Transform& t, const glm::vec3& end, float seconds) {
    auto tw = Make(t, seconds);
    tw->kind = Tween::Kind::LocalEuler;
    tw->fromQ = t.LocalRotation();
    // The end becomes a single rotation and slerp takes the shorter way, so going from 0 to 270
    // degrees about one axis turns 90 degrees backwards.
    tw->toQ = Transform::EulerToQuat(end);
    return Add(std::move(tw));
}

Tween& Tweens::Scale(Transform& t, const glm::vec3& end, float seconds) {
    auto tw = Make(t, seconds);
    tw->kind = Tween::Kind::LocalScale;
    tw->fromV = t.LocalScale();
    tw->toV = end;
    return Add(std::move(tw));
}

void Tweens::Update(float dt) {
    // Tweens started by a completion callback begin with the next update.
    size_t count = running.size();
    for (size_t i = 0; i < count; ++i) {
        Tween& tw = *running[i];
        Transform* t = tw.target.Get();
        if (!t) {
            // A destroyed target ends the tween without running its callback.
            tw.done = true;
            continue;
        }
        tw.elapsed += dt;
        float k = tw.duration <= 0 ? 1.0f : std::min(1.0f, tw.elapsed / tw.duration);
        // Exactly 1 at the end, so the last write is the end value, free of rounding from the
        // curve.
        float e = k >= 1.0f ? 1.0f : Apply(tw.ease, k);
        switch (tw.kind) {
            case Tween::Kind::Position: t->SetPosition(glm::mix(tw.fromV, tw.toV, e)); break;
            case Tween::Kind::Rotation: t->SetRotation(glm::slerp(tw.fromQ, tw.toQ, e)); break;
            case Tween::Kind::LocalEuler: t->SetLocalRotation(glm::slerp(tw.fromQ, tw.toQ, e)); break;
            case Tween::Kind::LocalScale: t->SetLocalScale(glm::mix(tw.fromV, tw.toV, e)); break;
        }
        if (k >= 1.0f) {
            tw.done = true;
            if (tw.onComplete) {
                auto fn = std::move(tw.onComplete);
                fn();
            }
        }
    }
    std::erase_if(running, [](auto& tw) { return tw->done; });
}

}  // namespace engine
