#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/world/Collider.h"
#include "engine/world/PhysicsSlots.h"
#include "engine/world/PhysicsWorld.h"
#include "engine/world/Rigidbody.h"

namespace engine {
using namespace detail;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct RayQuery {
    glm::vec3 origin;
    glm::vec3 dir;  // unit length
    float length;   // how far to look
    int mask;
    bool hitTriggers;
    const BodySlot* ignore;
    RaycastHit* best;               // the nearest hit so far, once found
    std::vector<RaycastHit>* all;   // every hit instead, when set
    bool found = false;
    float limit = 0;                // how far a hit still counts: the length, then the nearest hit's distance

    void SetLength(float l) { length = limit = l; }
    float Limit() const { return limit; }
    void Add(const RaycastHit& h) {
        if (all) {
            all->push_back(h);
        } else if (!found || h.distance < best->distance) {
            *best = h;
            found = true;
            limit = h.distance;
        }
    }
};

// Ray against an axis-aligned box at the origin of its own frame; entering hits only.
bool RayBox(const glm::vec3& o, const glm::vec3& d, const glm::vec3& he, float limit, float& t, glm::vec3& n) {
    float tmin = -kInf, tmax = kInf;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -he[i] || o[i] > he[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (-he[i] - o[i]) * inv;
        float t2 = (he[i] - o[i]) * inv;
        float s = -1.0f;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1.0f;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axis < 0 || tmin < 0 || tmin > limit) return false;  // starts inside, or too far
    t = tmin;
    n = glm::vec3(0.0f);
    n[axis] = sign;
    return true;
}

// Ray against a sphere; entering hits only.
bool RaySphere(const glm::vec3& o, const glm::vec3& d, const glm::vec3& c, float r, float limit, float& t) {
    glm::vec3 oc = o - c;
    float cc = glm::dot(oc, oc) - r * r;
    if (cc <= 0) return false;
    float b = glm::dot(oc, d);
    if (b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t >= 0 && t <= limit;
}

glm::vec3 ClosestOnSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float u = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * u;
}

// Ray against a capsule (segment a..b, radius r); entering hits only.
bool RayCapsule(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b, float r, float limit,
                float& t) {
    if (glm::distance(o, ClosestOnSegment(o, a, b)) <= r) return false;
    float best = kInf;
    glm::vec3 ba = b - a;
    float baba = glm::dot(ba, ba);
    if (baba > 1e-12f) {
        glm::vec3 oa = o - a;
        float bard = glm::dot(ba, d);
        float baoa = glm::dot(ba, oa);
        float rdoa = glm::dot(d, oa);
        float oaoa = glm::dot(oa, oa);
        float qa = baba - bard * bard;
        float qb = baba * rdoa - baoa * bard;
        float qc = baba * oaoa - baoa * baoa - r * r * baba;
        float h = qb * qb - qa * qc;
        if (qa > 1e-12f && h >= 0) {
            float tb = (-qb - std::sqrt(h)) / qa;
            float y = baoa + tb * bard;
            if (tb >= 0 && y > 0 && y < baba) best = tb;
        }
    }
    float ts;
    if (RaySphere(o, d, a, r, limit, ts)) best = std::min(best, ts);
    if (RaySphere(o, d, b, r, limit, ts)) best = std::min(best, ts);
    if (best > limit) return false;
    t = best;
    return true;
}

// Bullet's ray test against one shape, keeping the nearest hit and its triangle.
struct SingleRayResult : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    int triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = r.m_hitNormalLocal;
        if (!normalInWorldSpace) normal = r.m_collisionObject->getWorldTransform().getBasis() * normal;
        triangle = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart >= 0 ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
};

void FillMeshHit(const ColliderSlot& s, const btTransform& pose, RaycastHit& hit, const glm::vec3& dir) {
    const MeshData& m = *s.mesh;
    size_t base = static_cast<size_t>(hit.triangleIndex) * 3;
    if (hit.triangleIndex < 0 || base + 2 >= m.triangles.size()) return;
    glm::vec3 w[3];
    glm::quat rot = ToGlm(pose.getRotation());
    glm::vec3 pos = ToGlm(pose.getOrigin());
    for (int k = 0; k < 3; ++k) w[k] = pos + rot * (s.scale * m.vertices[static_cast<size_t>(m.triangles[base + k])]);
    glm::vec3 e0 = w[1] - w[0], e1 = w[2] - w[0], e2 = hit.point - w[0];
    float d00 = glm::dot(e0, e0), d01 = glm::dot(e0, e1), d11 = glm::dot(e1, e1);
    float d20 = glm::dot(e2, e0), d21 = glm::dot(e2, e1);
    float den = d00 * d11 - d01 * d01;
    if (std::fabs(den) > 1e-20f) {
        float v = (d11 * d20 - d01 * d21) / den;
        float u = (d00 * d21 - d01 * d20) / den;
        hit.barycentricCoordinate = {1.0f - v - u, v, u};
    }
    if (!m.uv.empty()) {
        const glm::vec3& b = hit.barycentricCoordinate;
        hit.textureCoord = b.x * m.uv[static_cast<size_t>(m.triangles[base])] +
                           b.y * m.uv[static_cast<size_t>(m.triangles[base + 1])] +
                           b.z * m.uv[static_cast<size_t>(m.triangles[base + 2])];
    }
    glm::vec3 n = glm::cross(e0, e1);
    float len = glm::length(n);
    if (len > 0) {
        n /= len;
        hit.normal = glm::dot(n, dir) > 0 ? -n : n;
    }
}

void TestCollider(RayQuery& q, ColliderSlot& s, const btTransform& pose) {
    if (!s.shapeOk || !s.placed) return;
    if (s.trigger && !q.hitTriggers) return;
    if (!((q.mask >> s.collider->GetGameObject().Layer()) & 1)) return;
    float limit = q.Limit();
    float t = 0;
    glm::vec3 n{0.0f};
    RaycastHit hit;
    hit.collider = s.collider;
    glm::vec3 center = ToGlm(pose.getOrigin());
    glm::quat rot = ToGlm(pose.getRotation());
    switch (s.built.kind) {
        case ShapeKind::Box: {
            glm::quat inv = glm::conjugate(rot);
            glm::vec3 lo = inv * (q.origin - center);
            glm::vec3 ld = inv * q.dir;
            if (!RayBox(lo, ld, s.halfExtents, limit, t, n)) return;
            hit.normal = rot * n;
            break;
        }
        case ShapeKind::Sphere:
            if (!RaySphere(q.origin, q.dir, center, s.radius, limit, t)) return;
            hit.normal = glm::normalize(q.origin + q.dir * t - center);
            break;
        case ShapeKind::Capsule: {
            glm::vec3 axis(0.0f);
            axis[s.axis] = 1.0f;
            axis = rot * axis;
            glm::vec3 a = center - axis * s.halfSegment, b = center + axis * s.halfSegment;
            if (!RayCapsule(q.origin, q.dir, a, b, s.radius, limit, t)) return;
            glm::vec3 p = q.origin + q.dir * t;
            hit.normal = glm::normalize(p - ClosestOnSegment(p, a, b));
            break;
        }
        case ShapeKind::Mesh: {
            const btCollisionObject* owner = s.Owner();
            if (!owner) return;
            btTransform from(btQuaternion::getIdentity(), ToBt(q.origin));
            btTransform to(btQuaternion::getIdentity(), ToBt(q.origin + q.dir * limit));
            SingleRayResult r;
            btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(owner), s.shape.get(), pose, r);
            if (!r.hasHit()) return;
            t = r.m_closestHitFraction * limit;
            hit.normal = glm::normalize(ToGlm(r.normal));
            hit.triangleIndex = s.built.convex ? -1 : r.triangle;
            break;
        }
    }
    hit.distance = t;
    hit.point = q.origin + q.dir * t;
    if (s.built.kind == ShapeKind::Mesh && hit.triangleIndex >= 0) FillMeshHit(s, pose, hit, q.dir);
    q.Add(hit);
}

// Tests the colliders behind one broadphase leaf.
void VisitLeaf(RayQuery& q, const btBroadphaseProxy* proxy) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    Slot* slot = SlotOfObject(o);
    if (!slot) return;
    if (slot->kind == SlotKind::Body) {
        auto* b = static_cast<BodySlot*>(slot);
        if (b == q.ignore) return;
        const btTransform& frame = o->getWorldTransform();
        for (ColliderSlot* c : b->solids) TestCollider(q, *c, frame * c->local);
        return;
    }
    auto* c = static_cast<ColliderSlot*>(slot);
    if (q.ignore && c->body == q.ignore) return;
    TestCollider(q, *c, o->getWorldTransform());
}

// Where the ray enters the box mn..mx, or a negative number when it misses it within `limit`.
inline float EnterBox(const glm::vec3& mn, const glm::vec3& mx, const glm::vec3& o, const glm::vec3& inv, float limit) {
    float t1 = (mn.x - o.x) * inv.x, t2 = (mx.x - o.x) * inv.x;
    float tmin = std::min(t1, t2), tmax = std::max(t1, t2);
    t1 = (mn.y - o.y) * inv.y;
    t2 = (mx.y - o.y) * inv.y;
    tmin = std::max(tmin, std::min(t1, t2));
    tmax = std::min(tmax, std::max(t1, t2));
    t1 = (mn.z - o.z) * inv.z;
    t2 = (mx.z - o.z) * inv.z;
    tmin = std::max(tmin, std::min(t1, t2));
    tmax = std::min(tmax, std::max(t1, t2));
    tmin = std::max(tmin, 0.0f);
    return tmin <= tmax && tmin <= limit ? tmin : -1.0f;
}

inline float EnterBox(const btDbvtVolume& v, const glm::vec3& o, const glm::vec3& inv, float limit) {
    return EnterBox(ToGlm(v.Mins()), ToGlm(v.Maxs()), o, inv, limit);
}

// The walk's pending boxes: on the caller's stack while the tree is no deeper than a balanced tree
// of millions of leaves, on the heap past that.
template <class Node>
class WalkStack {
public:
    struct Entry {
        Node node;
        float t;
    };
    bool Empty() const { return size == 0; }
    void Push(Node node, float t) {
        if (size < kLocal) local[size] = {node, t};
        else spill.push_back({node, t});
        ++size;
    }
    Entry Pop() {
        --size;
        if (size < kLocal) return local[size];
        Entry e = spill.back();
        spill.pop_back();
        return e;
    }

private:
    static constexpr std::size_t kLocal = 64;
    Entry local[kLocal];
    std::size_t size = 0;
    std::vector<Entry> spill;
};

// A broadphase tree as the walk sees it.
struct TreeView {
    using Node = const btDbvtNode*;
    const btDbvt& tree;
    Node Root() const { return tree.m_root; }
    static bool Missing(Node n) { return n == nullptr; }
    float Enter(Node n, const glm::vec3& o, const glm::vec3& inv, float limit) const {
        return EnterBox(n->volume, o, inv, limit);
    }
    static bool IsLeaf(Node n) { return n->isleaf(); }
    static Node Child(Node n, int k) { return n->childs[k]; }
    static const btBroadphaseProxy* Proxy(Node n) { return static_cast<const btBroadphaseProxy*>(n->data); }
    static bool Through(Node, const glm::vec3&, const glm::vec3&, float) { return true; }
};

// The copy a cell keeps of a tree's part near it.
struct CellView {
    using Node = int;
    const RayCells::Cell& cell;
    int root;
    Node Root() const { return root; }
    static bool Missing(Node n) { return n < 0; }
    float Enter(Node n, const glm::vec3& o, const glm::vec3& inv, float limit) const {
        const RayCells::Node& node = cell.nodes[n];
        return EnterBox(node.wayLo, node.wayHi, o, inv, limit);
    }
    // Past the way in, whether the ray enters the node itself, as the tree's walk would test it
    // through the nodes left out (each holds its box, and the limit stays the same meanwhile).
    bool Through(Node n, const glm::vec3& o, const glm::vec3& inv, float limit) const {
        const RayCells::Node& node = cell.nodes[n];
        return !node.through || EnterBox(node.lo, node.hi, o, inv, limit) >= 0;
    }
    bool IsLeaf(Node n) const { return cell.nodes[n].leaf >= 0; }
    Node Child(Node n, int k) const { return cell.nodes[n].child[k]; }
    const btBroadphaseProxy* Proxy(Node n) const { return cell.proxy[cell.nodes[n].leaf]; }
};

// Walks one tree nearest box first, leaving out boxes beyond the nearest hit so far.
template <class View>
void WalkTree(const View& tree, RayQuery& q, const glm::vec3& inv) {
    using Node = typename View::Node;
    const Node root = tree.Root();
    if (tree.Missing(root)) return;
    float t = tree.Enter(root, q.origin, inv, q.Limit());
    if (t < 0) return;
    WalkStack<Node> stack;
    stack.Push(root, t);
    while (!stack.Empty()) {
        auto e = stack.Pop();
        if (e.t > q.Limit()) continue;
        const Node n = e.node;
        if (!tree.Through(n, q.origin, inv, q.Limit())) continue;
        if (tree.IsLeaf(n)) {
            VisitLeaf(q, tree.Proxy(n));
            continue;
        }
        float limit = q.Limit();
        const Node c0 = tree.Child(n, 0), c1 = tree.Child(n, 1);
        float t0 = tree.Enter(c0, q.origin, inv, limit);
        float t1 = tree.Enter(c1, q.origin, inv, limit);
        if (t0 >= 0 && t1 >= 0) {
            bool firstNearer = t0 <= t1;
            stack.Push(firstNearer ? c1 : c0, firstNearer ? t1 : t0);
            stack.Push(firstNearer ? c0 : c1, firstNearer ? t0 : t1);
        } else if (t0 >= 0) {
            stack.Push(c0, t0);
        } else if (t1 >= 0) {
            stack.Push(c1, t1);
        }
    }
}

glm::vec3 InverseDirection(const glm::vec3& dir) {
    glm::vec3 inv;
    for (int i = 0; i < 3; ++i) inv[i] = dir[i] == 0 ? 1e30f : 1.0f / dir[i];
    return inv;
}

void WalkBroadphase(const btDbvtBroadphase& bp, RayQuery& q, const glm::vec3& inv) {
    WalkTree(TreeView{bp.m_sets[1]}, q, inv);  // objects at rest first: most hits are there
    WalkTree(TreeView{bp.m_sets[0]}, q, inv);
}

void WalkBroadphase(const btDbvtBroadphase& bp, RayQuery& q) { WalkBroadphase(bp, q, InverseDirection(q.dir)); }

// The same walk over a cell's copies of the two trees.
void WalkCell(const RayCells::Cell& cell, RayQuery& q, const glm::vec3& inv) {
    WalkTree(CellView{cell, cell.root[0]}, q, inv);
    WalkTree(CellView{cell, cell.root[1]}, q, inv);
}

constexpr int kNothingNear = -1, kCellFull = -2;

// Copies into `cell` what of the tree under n leads to leaves touching `region`: the index of the
// copy standing for n, kNothingNear, or kCellFull when the cell has no room for it.
int CopyNear(const btDbvtNode* n, const btDbvtVolume& region, RayCells::Cell& cell, int depth) {
    if (!Intersect(n->volume, region)) return kNothingNear;
    if (depth > 64) return kCellFull;  // a tree that deep serves its rays itself
    int child[2] = {kNothingNear, kNothingNear};
    if (n->isleaf()) {
        if (cell.count == RayCells::kLeaves) return kCellFull;
    } else {
        for (int k = 0; k < 2; ++k) {
            child[k] = CopyNear(n->childs[k], region, cell, depth + 1);
            if (child[k] == kCellFull) return kCellFull;
        }
        if (child[0] == kNothingNear && child[1] == kNothingNear) return kNothingNear;
        if (child[0] == kNothingNear || child[1] == kNothingNear) {
            // Left out: the copy below is reached through this node's box.
            RayCells::Node& below = cell.nodes[child[0] == kNothingNear ? child[1] : child[0]];
            below.wayLo = ToGlm(n->volume.Mins());
            below.wayHi = ToGlm(n->volume.Maxs());
            below.through = true;
            return child[0] == kNothingNear ? child[1] : child[0];
        }
    }
    if (cell.nodeCount == RayCells::kNodes) return kCellFull;
    const int at = cell.nodeCount++;
    RayCells::Node& copy = cell.nodes[at];
    copy.lo = copy.wayLo = ToGlm(n->volume.Mins());
    copy.hi = copy.wayHi = ToGlm(n->volume.Maxs());
    copy.through = false;
    copy.child[0] = static_cast<std::int8_t>(child[0]);
    copy.child[1] = static_cast<std::int8_t>(child[1]);
    copy.leaf = -1;
    if (n->isleaf()) {
        copy.leaf = static_cast<std::int8_t>(cell.count);
        cell.leafNode[cell.count] = static_cast<std::int8_t>(at);
        cell.proxy[cell.count] = static_cast<const btBroadphaseProxy*>(n->data);
        ++cell.count;
    }
    return at;
}

// Copies into `cell` the parts of both trees that lead to leaves touching lo..hi.
void GatherCell(const btDbvtBroadphase& bp, const glm::vec3& lo, const glm::vec3& hi, RayCells::Cell& cell) {
    const btDbvtVolume region = btDbvtVolume::FromMM(ToBt(lo), ToBt(hi));
    cell.count = 0;
    cell.nodeCount = 0;
    const btDbvt* trees[2] = {&bp.m_sets[1], &bp.m_sets[0]};  // in the walk's order
    for (int t = 0; t < 2; ++t) {
        int root = trees[t]->m_root ? CopyNear(trees[t]->m_root, region, cell, 0) : kNothingNear;
        if (root == kCellFull) {
            cell.count = RayCells::kCrowded;
            return;
        }
        cell.root[t] = static_cast<std::int8_t>(root);
    }
}

// How far a ray from `origin` can go before it has left the world's bounds.
float ReachOfWorld(const glm::vec3& lo, const glm::vec3& hi, const glm::vec3& origin) {
    glm::vec3 far = glm::max(glm::abs(origin - lo), glm::abs(origin - hi));
    return glm::length(far) + 1.0f;
}

float ReachOfWorld(btBroadphaseInterface& bp, const glm::vec3& origin) {
    btVector3 mn, mx;
    bp.getBroadphaseAabb(mn, mx);
    return ReachOfWorld(ToGlm(mn), ToGlm(mx), origin);
}

bool PassesFilter(const Slot* slot, int mask, bool hitTriggers, const BodySlot* ignore) {
    if (!slot) return false;
    if (slot->kind == SlotKind::Body) {
        auto* b = static_cast<const BodySlot*>(slot);
        if (b == ignore) return false;
        for (ColliderSlot* c : b->solids)
            if ((mask >> c->collider->GetGameObject().Layer()) & 1) return true;
        return false;
    }
    auto* c = static_cast<const ColliderSlot*>(slot);
    if (ignore && c->body == ignore) return false;
    if (c->trigger && !hitTriggers) return false;
    return (mask >> c->collider->GetGameObject().Layer()) & 1;
}

struct SweepResult : btCollisionWorld::ClosestConvexResultCallback {
    SweepResult(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    int mask = -1;
    bool hitTriggers = true;
    const BodySlot* ignore = nullptr;
    bool skipSeparating = false;
    btVector3 motion{0, 0, 0};
    int child = -1;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return PassesFilter(SlotOfObject(static_cast<btCollisionObject*>(proxy->m_clientObject)), mask, hitTriggers, ignore);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (skipSeparating && n.dot(motion) >= 0) return m_closestHitFraction;
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart < 0 ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

struct PenetrationResult : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    int mask = -1;
    const BodySlot* ignore = nullptr;
    float deepest = 0;
    btVector3 push{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o == self) return false;
        return PassesFilter(SlotOfObject(o), mask, false, ignore);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        float d = cp.getDistance();
        if (d >= -1e-4f || -d <= deepest) return 0;
        deepest = -d;
        // The normal points from the second object to the first.
        btVector3 n = w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        push = n * (-d);
        return 0;
    }
};

btTransform CapsuleFrame(const glm::vec3& p1, const glm::vec3& p2) {
    glm::vec3 axis = p2 - p1;
    float len = glm::length(axis);
    glm::quat q(1, 0, 0, 0);
    if (len > 1e-6f) {
        glm::vec3 a = axis / len;
        glm::vec3 up(0, 1, 0);
        float c = glm::dot(up, a);
        if (c < -0.9999f) q = glm::angleAxis(3.14159265f, glm::vec3(1, 0, 0));
        else if (c < 0.9999f) q = glm::angleAxis(std::acos(c), glm::normalize(glm::cross(up, a)));
    }
    return btTransform(ToBt(q), ToBt((p1 + p2) * 0.5f));
}

}  // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction triggers, const Rigidbody* ignore) {
    SyncStructure();
    bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                       (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    return CastRay(origin, direction, hit, maxDistance, layerMask, hitTriggers, ignore);
}

bool PhysicsWorld::RaycastInStep(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                                 float maxDistance, int layerMask, const Rigidbody* ignore) {
    return CastRay(origin, direction, hit, maxDistance, layerMask, false, ignore);
}

bool PhysicsWorld::CastRay(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                           int layerMask, bool hitTriggers, const Rigidbody* ignore) {
    glm::vec3 lo, hi;
    WorldBounds(lo, hi);
    return CastRayWithin(origin, direction, hit, maxDistance, layerMask, hitTriggers, lo, hi, ignore);
}

void PhysicsWorld::WorldBounds(glm::vec3& lo, glm::vec3& hi) const {
    btVector3 mn, mx;
    broadphase->getBroadphaseAabb(mn, mx);
    lo = ToGlm(mn);
    hi = ToGlm(mx);
}

namespace {

// Whether a ray of at most maxDistance from origin stays clear of the world's bounds lo..hi: along
// every axis it stays within maxDistance of its origin, so this needs no square root.
inline bool OutOfReach(const glm::vec3& origin, float maxDistance, const glm::vec3& lo, const glm::vec3& hi) {
    return maxDistance < 1e30f &&
           (origin.x + maxDistance < lo.x || origin.x - maxDistance > hi.x || origin.y + maxDistance < lo.y ||
            origin.y - maxDistance > hi.y || origin.z + maxDistance < lo.z || origin.z - maxDistance > hi.z);
}

// Sets a ray within reach of the world up for the walk: false when it has no direction or length.
bool StartRay(RayQuery& q, const glm::vec3& direction, float maxDistance, const glm::vec3& lo, const glm::vec3& hi) {
    float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0) || !std::isfinite(len)) return false;
    q.dir = direction / len;
    // The reach is at least 1 beyond the farthest bound along any one axis; only a longer ray needs it exactly.
    glm::vec3 far = glm::max(glm::abs(q.origin - lo), glm::abs(q.origin - hi));
    q.SetLength(maxDistance <= 1.0f + std::max({far.x, far.y, far.z}) ? maxDistance
                                                                       : std::min(maxDistance, ReachOfWorld(lo, hi, q.origin)));
    return true;
}

// More than the rounding of a box entry's arithmetic near `p`, in metres.
inline float RoundingMargin(const glm::vec3& p) {
    return 0.01f + 1e-5f * std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
}

// The cell of this batch that serves a ray from `origin`, gathered now if need be; null when the
// ray is better walked down the trees.
const RayCells::Cell* CellFor(RayCells& cells, const btDbvtBroadphase& bp, const glm::vec3& origin) {
    // Far from the origin a cell's number would overflow; there the trees serve.
    constexpr float kFar = 1e6f;
    if (!(std::fabs(origin.x) < kFar && std::fabs(origin.y) < kFar && std::fabs(origin.z) < kFar)) return nullptr;
    auto floorToInt = [](float v) {
        int i = static_cast<int>(v);
        return i - (static_cast<float>(i) > v ? 1 : 0);
    };
    const int x = floorToInt(origin.x / RayCells::kCellSize);
    const int y = floorToInt(origin.y / RayCells::kCellSize);
    const int z = floorToInt(origin.z / RayCells::kCellSize);
    const auto hash = static_cast<std::size_t>(static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u ^
                                               static_cast<unsigned>(z) * 83492791u);
    RayCells::Cell& cell = cells.cells[hash % RayCells::kSlots];
    ++cells.served;
    const bool known = cell.batch == cells.batch && cell.x == x && cell.y == y && cell.z == z;
    if (known && cell.count != RayCells::kSeen) return cell.count == RayCells::kCrowded ? nullptr : &cell;
    if (!known) {
        // The first ray of a cell walks the trees: many cells see only one ray.
        cell.batch = cells.batch;
        cell.x = x;
        cell.y = y;
        cell.z = z;
        cell.count = RayCells::kSeen;
        return nullptr;
    }
    // Rays spread so thinly that most of them need a gathering of their own are walked instead.
    constexpr std::uint64_t kTrial = 64;
    if (cells.gathered >= kTrial && cells.gathered * 3 > cells.served) {
        cells.off = true;
        return nullptr;
    }
    ++cells.gathered;
    // Every box a ray of at most kReach from within the cell can enter touches the cell grown by
    // kReach; the small margin covers the rounding of the boxes' entry arithmetic.
    const glm::vec3 corner = glm::vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) * RayCells::kCellSize;
    const glm::vec3 grow(RayCells::kReach + RoundingMargin(corner) + RoundingMargin(corner + RayCells::kCellSize));
    GatherCell(bp, corner - grow, corner + glm::vec3(RayCells::kCellSize) + grow, cell);
    return cell.count == RayCells::kCrowded ? nullptr : &cell;
}

}  // namespace

bool PhysicsWorld::CastRayWithin(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                                 float maxDistance, int layerMask, bool hitTriggers, const glm::vec3& lo,
                                 const glm::vec3& hi, const Rigidbody* ignore) {
    if (OutOfReach(origin, maxDistance, lo, hi)) return false;
    RayQuery q{origin, {}, 0, layerMask, hitTriggers, ignore ? ignore->slot : nullptr, &hit, nullptr};
    if (!StartRay(q, direction, maxDistance, lo, hi)) return false;
    WalkBroadphase(*broadphase, q);
    return q.found;
}

std::uint64_t PhysicsWorld::BeginRayBatch() {
    if (!rayCells) rayCells = std::make_unique<RayCells>();
    RayCells& cells = *rayCells;
    cells.changes = broadphase->changes;
    cells.gathered = cells.served = 0;
    cells.off = false;
    return ++cells.batch;
}

bool PhysicsWorld::CastBatchRay(std::uint64_t batch, const glm::vec3& origin, const glm::vec3& direction,
                                RaycastHit& hit, float maxDistance, int layerMask, bool hitTriggers,
                                const glm::vec3& lo, const glm::vec3& hi) {
    if (OutOfReach(origin, maxDistance, lo, hi)) return false;
    const RayCells::Cell* cell = nullptr;
    int near[RayCells::kLeaves];
    int nearCount = 0;
    if (maxDistance <= RayCells::kReach && rayCells && batch == rayCells->batch && !rayCells->off &&
        broadphase->changes == rayCells->changes) {
        cell = CellFor(*rayCells, *broadphase, origin);
        if (cell) {
            // Along every axis the ray stays within maxDistance of its origin: a box clear of that
            // cube (by more than rounding) it cannot enter, and with no box near it misses.
            const glm::vec3 reach(maxDistance + RoundingMargin(origin));
            const glm::vec3 from = origin - reach, to = origin + reach;
            for (int i = 0; i < cell->count; ++i) {
                const RayCells::Node& leaf = cell->nodes[cell->leafNode[i]];
                const glm::vec3 &mn = leaf.lo, &mx = leaf.hi;
                bool touches = mn.x <= to.x && mx.x >= from.x && mn.y <= to.y && mx.y >= from.y && mn.z <= to.z &&
                               mx.z >= from.z;
                near[nearCount] = i;
                nearCount += touches ? 1 : 0;
            }
            if (nearCount == 0) return false;
        }
    }
    RayQuery q{origin, {}, 0, layerMask, hitTriggers, nullptr, &hit, nullptr};
    if (!StartRay(q, direction, maxDistance, lo, hi)) return false;
    const glm::vec3 inv = InverseDirection(q.dir);
    if (cell) {
        // The walk down the trees visits exactly the leaves whose boxes the ray enters (a box
        // holds its children's boxes, so their parents are entered too). With none the ray
        // misses; with one, that leaf is all the walk would test; only with more does the order
        // of the walk matter, and the cell's copy of the trees gives it.
        int entered = 0, which = -1;
        for (int k = 0; k < nearCount && entered < 2; ++k) {
            const RayCells::Node& leaf = cell->nodes[cell->leafNode[near[k]]];
            if (EnterBox(leaf.lo, leaf.hi, q.origin, inv, q.length) >= 0) {
                ++entered;
                which = near[k];
            }
        }
        if (entered == 0) return false;
        if (entered == 1) VisitLeaf(q, cell->proxy[which]);
        else WalkCell(*cell, q, inv);
        return q.found;
    }
    WalkBroadphase(*broadphase, q, inv);
    return q.found;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    SyncStructure();
    float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0) || !std::isfinite(len)) return {};
    std::vector<RaycastHit> hits;
    RayQuery q{origin, direction / len, 0, layerMask, false, nullptr, nullptr, &hits};
    q.hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                    (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    q.SetLength(std::min(maxDistance, ReachOfWorld(*broadphase, origin)));
    WalkBroadphase(*broadphase, q);
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool PhysicsWorld::CapsuleCast(const glm::vec3& point1, const glm::vec3& point2, float radius,
                               const glm::vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                               QueryTriggerInteraction triggers, const Rigidbody* ignore, bool skipSeparating) {
    SyncStructure();
    float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0) || !(radius > 0) || !std::isfinite(len)) return false;
    glm::vec3 dir = direction / len;
    float reach = std::min(maxDistance, ReachOfWorld(*broadphase, (point1 + point2) * 0.5f) + radius);
    btCapsuleShape shape(radius, glm::length(point2 - point1));
    btTransform from = CapsuleFrame(point1, point2);
    btTransform to = from;
    to.setOrigin(from.getOrigin() + ToBt(dir * reach));
    SweepResult r(from.getOrigin(), to.getOrigin());
    r.mask = layerMask;
    r.hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                    (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    r.ignore = ignore ? ignore->slot : nullptr;
    r.skipSeparating = skipSeparating;
    r.motion = ToBt(dir);
    world->convexSweepTest(&shape, from, to, r, 0);
    if (!r.hasHit() || !r.m_hitCollisionObject) return false;
    Slot* slot = SlotOfObject(r.m_hitCollisionObject);
    ColliderSlot* c = nullptr;
    if (slot && slot->kind == SlotKind::Collider) {
        c = static_cast<ColliderSlot*>(slot);
    } else if (slot) {
        auto* b = static_cast<BodySlot*>(slot);
        if (r.child >= 0 && static_cast<size_t>(r.child) < b->solids.size()) c = b->solids[static_cast<size_t>(r.child)];
        else if (!b->solids.empty()) c = b->solids.front();
    }
    hit = RaycastHit{};
    hit.collider = c ? c->collider : nullptr;
    hit.distance = r.m_closestHitFraction * reach;
    hit.point = ToGlm(r.m_hitPointWorld);
    glm::vec3 n = ToGlm(r.m_hitNormalWorld);
    hit.normal = glm::length(n) > 0 ? glm::normalize(n) : -dir;
    return true;
}

glm::vec3 PhysicsWorld::CapsulePenetration(const glm::vec3& point1, const glm::vec3& point2, float radius,
                                           int layerMask, const Rigidbody* ignore) {
    SyncStructure();
    if (!(radius > 0)) return glm::vec3(0.0f);
    btCapsuleShape shape(radius, glm::length(point2 - point1));
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(CapsuleFrame(point1, point2));
    PenetrationResult r;
    r.self = &probe;
    r.mask = layerMask;
    r.ignore = ignore ? ignore->slot : nullptr;
    world->contactTest(&probe, r);
    return ToGlm(r.push);
}

}  // namespace engine
