// Ray casts side by side with stock Bullet: a plain btCollisionWorld built from the same colliders
// casts the same rays, and before timing both must find the same hits. One core.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Mesh.h"
#include "engine/render/Primitives.h"
#include "engine/world/BoxCollider.h"
#include "engine/world/CapsuleCollider.h"
#include "engine/world/MeshCollider.h"
#include "engine/world/Physics.h"
#include "engine/world/SphereCollider.h"

namespace {

using namespace engine;

btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

// What a port would write with Bullet alone: one collision object per collider, shapes built the
// ordinary way (a BVH triangle mesh per mesh, scaled per object), btCollisionWorld::rayTest with
// the closest-hit callback.
class StockWorld {
public:
    StockWorld() : dispatcher(&config), world(&dispatcher, &broadphase, &config) {}
    // The collision objects are declared after the world and so are destroyed before it. They are
    // taken out here because the world's own destructor still walks the objects it holds.
    ~StockWorld() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    // Copies the collider's shape and pose as they are now; later changes to the collider are not
    // followed. The collider's address is kept as the user pointer, which is how Cast names what
    // it hit.
    void Add(Collider& c) {
        ColliderShape s = c.Shape();
        Transform& t = c.GetTransform();
        glm::vec3 scale = glm::abs(t.LossyScale());
        std::unique_ptr<btCollisionShape> shape;
        switch (s.kind) {
            // btBoxShape takes half extents: a size of 2 at scale 3 becomes 3.
            case ShapeKind::Box: shape = std::make_unique<btBoxShape>(Bt(s.size * scale * 0.5f)); break;
            case ShapeKind::Sphere:
                // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 at scale (1,
                // 2, 1) becomes 1.
                shape = std::make_unique<btSphereShape>(s.radius * std::max({scale.x, scale.y, scale.z}));
                break;
            case ShapeKind::Capsule: {
                float r = s.radius * std::max(scale.x, scale.z);
                // btCapsuleShape takes the distance between the cap centres, not the full height:
                // height 2 and radius 0.5 at scale 1 give 1. When the caps alone are taller than
                // the height, the clamp leaves zero, which is a sphere.
                shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, s.height * scale.y - 2 * r));
                break;
            }
            case ShapeKind::Mesh: shape = std::make_unique<btScaledBvhTriangleMeshShape>(MeshShape(*s.mesh), Bt(scale)); break;
        }
        auto o = std::make_unique<btCollisionObject>();
        glm::quat q = t.Rotation();
        // btQuaternion takes w last, unlike glm's constructor. The shape's centre goes through the
        // whole transform, so an offset collider lands in the right place.
        o->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(t.TransformPoint(s.center))));
        o->setCollisionShape(shape.get());
        o->setUserPointer(&c);
        world.addCollisionObject(o.get());
        // Bullet holds raw pointers to the shape and the object. Both live on the heap, so growing
        // these vectors moves only the owning pointers.
        shapes.push_back(std::move(shape));
        objects.push_back(std::move(o));
    }

    // The nearest hit within `length`, or null.
    Collider* Cast(const glm::vec3& origin, const glm::vec3& direction, float length, float& distance) {
        btVector3 from = Bt(origin), to = Bt(origin + direction * length);
        btCollisionWorld::ClosestRayResultCallback r(from, to);
        world.rayTest(from, to, r);
        if (!r.hasHit()) return nullptr;
        // The fraction runs from 0 to 1 along the ray, so 0.25 of a 20 m ray is 5 m. This is a
        // true distance only for a unit direction. On a miss, `distance` is left as it was.
        distance = r.m_closestHitFraction * length;
        return static_cast<Collider*>(r.m_collisionObject->getUserPointer());
    }

private:
    // Bullet's vertex array refers to the vertex and index data without copying it, so both are
    // held here beside the shape. The member order matters: the shape is destroyed first, then the
    // arrays it reads, then the data.
    struct MeshShapeData {
        const Mesh* mesh;
        std::vector<glm::vec3> vertices;
        std::vector<int> triangles;
        std::unique_ptr<btTriangleIndexVertexArray> arrays;
        std::unique_ptr<btBvhTriangleMeshShape> shape;
    };
    // Builds one tree per mesh, found again by the mesh's address, so the 20 wall panels share a
    // single tree. Each object's scale is applied by the wrapper made in Add, not stored here.
    btBvhTriangleMeshShape* MeshShape(const Mesh& mesh) {
        for (auto& m : meshes)
            if (m->mesh == &mesh) return m->shape.get();
        auto m = std::make_unique<MeshShapeData>();
        m->mesh = &mesh;
        m->vertices = mesh.Vertices();
        m->triangles = mesh.Triangles();
        // The copies must be filled before this, as their addresses are taken now. Reading
        // glm::vec3 data as btScalar relies on Bullet being built with single precision.
        m->arrays = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(m->triangles.size() / 3), m->triangles.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(m->vertices.size()), reinterpret_cast<btScalar*>(m->vertices.data()),
            static_cast<int>(sizeof(glm::vec3)));
        // The flags ask for quantised box compression and for the tree to be built at once.
        m->shape = std::make_unique<btBvhTriangleMeshShape>(m->arrays.get(), true, true);
        meshes.push_back(std::move(m));
        return meshes.back()->shape.get();
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    std::vector<std::unique_ptr<MeshShapeData>> meshes;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
};

// Origins and directions are parallel lists, one entry each per ray. All rays share one length,
// and the directions must be unit vectors for it to be a distance.
struct Rays {
    std::vector<glm::vec3> origins, directions;
    float length = 0;
    size_t Count() const { return origins.size(); }
};

// An engine world and its stock twin, with the rays both cast.
struct Bench {
    std::unique_ptr<Runtime> runtime;
    StockWorld stock;
    Rays rays;

    Bench() {
        Log::SetEcho(false);
        runtime = std::make_unique<Runtime>();
    }
    // Call this once every collider has been added: the stock world is filled from those found
    // here, after one frame has run, and any added later would exist on the engine's side only.
    void Finish() {
        runtime->RunFrames(1);
        for (Collider* c : runtime->FindObjectsOfType<Collider>()) stock.Add(*c);
    }

    // Rays where the two disagree on the collider hit, or on the distance beyond a hair; ours cast
    // one by one or through one batch.
    int Disagreements(bool batched) {
        int bad = 0;
        // One batch serves the whole set, the same way the timed loop uses it, so the check covers
        // rays cast after others in the same batch.
        RayBatch batch;
        for (size_t i = 0; i < rays.Count(); ++i) {
            RaycastHit ours;
            bool hit = batched ? batch.Raycast(rays.origins[i], rays.directions[i], ours, rays.length, Layers::AllMask)
                               : Physics::Raycast(rays.origins[i], rays.directions[i], ours, rays.length, Layers::AllMask);
            float d = 0;
            Collider* theirs = stock.Cast(rays.origins[i], rays.directions[i], rays.length, d);
            // Two misses agree, since both sides are null; a hit on one side only, or on another
            // collider, counts as bad. The allowed gap grows with distance: 0.0011 at 10 m.
            if ((hit ? ours.collider : nullptr) != theirs || (hit && std::abs(ours.distance - d) > 1e-4f + 1e-4f * d)) ++bad;
        }
        return bad;
    }
    // Casts through the engine one ray at a time whichever caster is timed, so the figure
    // describes the scene and its rays. There must be at least one ray.
    double HitShare() {
        size_t hits = 0;
        for (size_t i = 0; i < rays.Count(); ++i)
            hits += Physics::Raycast(rays.origins[i], rays.directions[i], rays.length, Layers::AllMask) ? 1 : 0;
        return static_cast<double>(hits) / static_cast<double>(rays.Count());
    }
};

// 1,000 colliders over 100 x 100 m; `meshes` of them triangle meshes (spheres of 24 x 16), the
// rest primitives. Rays like a gaze: from eye height across the room, 20 m long.
void BuildRoom(Bench& b, int meshes) {
    // The fixed seed gives every benchmark with the same mesh count the same room and rays, which
    // is what makes the engine and stock timings comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> spread(-50, 50), height(0, 10), size(0.2f, 2.0f), turn(0, 360);
    auto sphereMesh = Primitives::Sphere();
    for (int i = 0; i < 1000; ++i) {
        GameObject* o = GameObject::Create("C" + std::to_string(i));
        o->GetTransform().SetPosition({spread(rng), height(rng), spread(rng)});
        o->GetTransform().SetEulerAngles({turn(rng), turn(rng), 0});
        // The first `meshes` objects become mesh spheres and the rest take turns as box, sphere
        // and capsule. With 0 meshes that makes 334 boxes, 333 spheres and 333 capsules; with 100
        // it makes 300 of each.
        if (i < meshes) {
            o->GetTransform().SetLocalScale(glm::vec3(size(rng)));
            o->AddComponent<MeshCollider>()->sharedMesh = sphereMesh;
        } else if (i % 3 == 0) {
            o->AddComponent<BoxCollider>()->size = {size(rng), size(rng), size(rng)};
        } else if (i % 3 == 1) {
            o->AddComponent<SphereCollider>()->radius = size(rng) * 0.5f;
        } else {
            auto* c = o->AddComponent<CapsuleCollider>();
            c->radius = size(rng) * 0.3f;
            c->height = size(rng) * 2;
        }
    }
    b.Finish();
    std::uniform_real_distribution<float> angle(0, 6.2831853f), pitch(-0.3f, 0.3f);
    for (int i = 0; i < 4096; ++i) {
        b.rays.origins.push_back({spread(rng), 1.6f, spread(rng)});
        float a = angle(rng), p = pitch(rng);
        // Heading and pitch combine into a unit vector, because the cosine of the pitch shrinks
        // the level part by what its sine adds upwards.
        b.rays.directions.push_back({std::cos(a) * std::cos(p), std::sin(p), std::sin(a) * std::cos(p)});
    }
    b.rays.length = 20.0f;
}

// The spray's wall: 20 mesh colliders (16 x 16 subdivided planes) 4 m ahead, and one step of
// 4,096 particle rays: a cone of drops between the nozzle and the wall, each ray the 0.33 m a drop
// flies in a frame.
void BuildSprayWall(Bench& b) {
    auto plane = Primitives::Plane(16, 16);
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < 4; ++row) {
            auto* wall = GameObject::Create("Wall");
            // Odd columns stand a little further back, so z runs 4, 4.25, 4, 4.25, 4 from x -4 to
            // 4.
            wall->GetTransform().SetPosition({-4.0f + 2.0f * column, -3.0f + 2.0f * row, 4.0f + 0.25f * (column % 2)});
            wall->GetTransform().SetEulerAngles({-90, 0, 0});
            wall->GetTransform().SetLocalScale({2, 1, 2});
            wall->AddComponent<MeshCollider>()->sharedMesh = plane;
        }
    b.Finish();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(0, 1);
    for (int i = 0; i < 4096; ++i) {
        // The square root keeps the drops from crowding around the axis: a draw of 0.25 gives half
        // the largest tilt, 0.3 rather than 0.15.
        float tilt = 0.6f * std::sqrt(u(rng)), phi = 6.2831853f * u(rng);
        glm::vec3 dir(std::sin(tilt) * std::cos(phi), std::sin(tilt) * std::sin(phi), std::cos(tilt));
        // Starting points are spread along the whole flight, so many rays end in open air. A drop
        // flying straight ahead from z 0 meets a panel at z 4 only if it has gone between 3.67 and
        // 4.
        float along = 4.3f * u(rng);
        b.rays.origins.push_back(glm::vec3(0.5f * u(rng), 0.5f * u(rng), 0) + dir * along);
        b.rays.directions.push_back(dir);
    }
    b.rays.length = 0.33f;
}

enum class Caster { Ours, OursBatch, StockBullet };

// Compares the two worlds before timing, batched only if the batch is what gets timed. If
// agreement is required, a single differing ray skips the run; otherwise the number just goes out
// as a counter.
void CastAll(benchmark::State& state, Bench& b, Caster caster, bool requireAgreement) {
    int bad = b.Disagreements(caster == Caster::OursBatch);
    if (requireAgreement && bad > 0) {
        state.SkipWithError((std::to_string(bad) + " rays hit differently from stock Bullet").c_str());
        return;
    }
    const Rays& r = b.rays;
    size_t hits = 0;
    for (auto _ : state) {
        switch (caster) {
            case Caster::Ours:
                for (size_t i = 0; i < r.Count(); ++i) {
                    RaycastHit hit;
                    hits += Physics::Raycast(r.origins[i], r.directions[i], hit, r.length, Layers::AllMask) ? 1 : 0;
                }
                break;
            case Caster::OursBatch: {
                // A new batch for each pass keeps its set-up cost in the timing and carries
                // nothing over from the pass before.
                RayBatch batch;
                for (size_t i = 0; i < r.Count(); ++i) {
                    RaycastHit hit;
                    hits += batch.Raycast(r.origins[i], r.directions[i], hit, r.length, Layers::AllMask) ? 1 : 0;
                }
                break;
            }
            case Caster::StockBullet:
                for (size_t i = 0; i < r.Count(); ++i) {
                    float d;
                    hits += b.stock.Cast(r.origins[i], r.directions[i], r.length, d) ? 1 : 0;
                }
                break;
        }
    }
    // Using the count keeps the compiler from dropping the casts as work without effect.
    benchmark::DoNotOptimize(hits);
    // Counts rays rather than passes, so the reported rate is in rays per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * r.Count()));
    state.counters["hitShare"] = b.HitShare();
    state.counters["differFromStock"] = bad;
}

void Room(benchmark::State& state, int meshes, Caster caster) {
    Bench b;
    BuildRoom(b, meshes);
    // Bullet's convex tests stop short of the exact surfaces by its margins; the count is reported.
    CastAll(state, b, caster, false);
}
// The wall is made of meshes alone, so the convex margins that excuse differences in the room do
// not apply and full agreement is required.
void Spray(benchmark::State& state, Caster caster) {
    Bench b;
    BuildSprayWall(b);
    CastAll(state, b, caster, true);
}

// Google Benchmark may call these functions more than once to settle the iteration count. Each
// call builds its scene and repeats the comparison, outside the timed loop.
void BM_RaycastPrimitives(benchmark::State& s) { Room(s, 0, Caster::Ours); }
void BM_RaycastPrimitives_StockBullet(benchmark::State& s) { Room(s, 0, Caster::StockBullet); }
void BM_RaycastWithMeshes(benchmark::State& s) { Room(s, 100, Caster::Ours); }
void BM_RaycastWithMeshes_StockBullet(benchmark::State& s) { Room(s, 100, Caster::StockBullet); }
void BM_ParticleRays(benchmark::State& s) { Spray(s, Caster::Ours); }
void BM_ParticleRays_Batch(benchmark::State& s) { Spray(s, Caster::OursBatch); }
void BM_ParticleRays_StockBullet(benchmark::State& s) { Spray(s, Caster::StockBullet); }

}  // namespace

// The time shown is for one pass over all 4,096 rays, so 4,096 us would mean 1 us a ray.
BENCHMARK(BM_RaycastPrimitives)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastPrimitives_StockBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastWithMeshes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastWithMeshes_StockBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleRays)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleRays_Batch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleRays_StockBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
