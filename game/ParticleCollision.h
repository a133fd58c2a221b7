#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/particles/ParticleCollisionEvent.h"
#include "engine/particles/ParticleSystem.h"

// Collision records as scene values: the three vectors (the collider is never read from a file).
template <>
struct engine::Codec<engine::ParticleCollisionEvent> {
    static bool Read(const Json& v, ParticleCollisionEvent& out, LoadContext& ctx, const std::string& path) {
        if (!v.is_object()) {
            ctx.Error(path, "expected an object, found " + detail::TypeWord(v));
            return false;
        }
        bool ok = true;
        if (auto it = v.find("intersection"); it != v.end()) ok = Codec<glm::vec3>::Read(*it, out.intersection, ctx, path + ".intersection") && ok;
        if (auto it = v.find("normal"); it != v.end()) ok = Codec<glm::vec3>::Read(*it, out.normal, ctx, path + ".normal") && ok;
        if (auto it = v.find("velocity"); it != v.end()) ok = Codec<glm::vec3>::Read(*it, out.velocity, ctx, path + ".velocity") && ok;
        return ok;
    }
    static Json Write(const ParticleCollisionEvent& e) {
        return Json{{"intersection", Codec<glm::vec3>::Write(e.intersection)},
                    {"normal", Codec<glm::vec3>::Write(e.normal)},
                    {"velocity", Codec<glm::vec3>::Write(e.velocity)}};
    }
};

namespace game {

// On a water particle system: hands each collision point to the cleanable object it hit.
class ParticleCollision : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> particleSystem;
    std::vector<engine::ParticleCollisionEvent> collisionEvents;  // sized to the system's maximum particle count

    void Start() override;
    void OnParticleCollision(engine::GameObject& other) override;

    static void Reflect(engine::TypeBuilder<ParticleCollision>& t) {
        t.Field("particleSystem", &ParticleCollision::particleSystem)
            .Field("collisionEvents", &ParticleCollision::collisionEvents);
    }

private:
    bool reportedMissingSystem = false;
};

}  // namespace game
