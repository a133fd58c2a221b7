/*
 * Keeps each object's placement as local position, rotation and scale, and derives world values
 * from the parent chain when asked. A placement setter marks the whole subtree, and LocalToWorld
 * rebuilds a marked matrix on the next read, parents first. World setters turn their value into
 * the parent's space and hand it to the local setters. Reparenting and reordering must keep two
 * lists in step: the raw pointers in children and the owning pointers in childObjects.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
// fmod keeps the sign, so -90 stays -90 and then becomes 270. A result within 0.0001 of 360 snaps
// to 0, so rounding noise such as -0.00001 does not read as a full turn.
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f - 1e-4f) r = 0;
    return r;
}
}  // namespace

glm::quat Transform::EulerToQuat(const glm::vec3& d) {
    glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

// The pitch comes from asin and so lies within 90 degrees of zero. The same rotation can therefore
// come back as other angles: (120, 0, 0) returns as (60, 180, 180).
glm::vec3 Transform::QuatToEuler(const glm::quat& qIn) {
    // Inverse of R = Ry * Rx * Rz.
    glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // m[col][row]
    float sx = -m[2][1];
    // Rounding can push the sine just past 1, where asin gives NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        // At pitch 90 only yaw minus roll can be recovered: pitch 90, yaw 30, roll 10 comes back
        // as 90, 20, 0.
        z = 0;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

// A subtree that is already dirty is walked again all the same, because Version has to change with
// each move, not just the first since the last read.
void Transform::MarkDirty() {
    MarkMoved();
    if (children.empty()) return;
    // Iterative walk: deep hierarchies must not blow the stack. The stack keeps its capacity, so
    // moving an object costs no allocation once the deepest tree has been seen.
    thread_local std::vector<Transform*> stack;
    size_t base = stack.size();
    for (Transform* c : children) stack.push_back(c);
    while (stack.size() > base) {
        Transform* t = stack.back();
        stack.pop_back();
        t->MarkMoved();
        for (Transform* c : t->children) stack.push_back(c);
    }
}

// A clean matrix is returned without a look at the parent, so this relies on the marking having
// reached each descendant of whatever moved. The reference is to the cached matrix, which a later
// call may overwrite.
const glm::mat4& Transform::LocalToWorld() const {
    if (dirty) {
        glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                          glm::scale(glm::mat4(1.0f), localScale);
        world = parent ? parent->LocalToWorld() * local : local;
        dirty = false;
    }
    return world;
}

glm::mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    localRotation = glm::normalize(q);
    MarkDirty();
}
glm::vec3 Transform::LocalEulerAngles() const { return QuatToEuler(localRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(EulerToQuat(d)); }
void Transform::SetLocalScale(const glm::vec3& s) {
    localScale = s;
    MarkDirty();
}

glm::vec3 Transform::Position() const { return glm::vec3(LocalToWorld()[3]); }

// The parent's full inverse is used, scale included: under an unrotated parent at (10, 0, 0) with
// scale 2, world (14, 0, 0) becomes local (2, 0, 0).
void Transform::SetPosition(const glm::vec3& p) {
    if (parent) SetLocalPosition(glm::vec3(parent->WorldToLocal() * glm::vec4(p, 1.0f)));
    else SetLocalPosition(p);
}

// Built from the quaternions up the chain and not from the world matrix, so scale does not distort
// it.
glm::quat Transform::Rotation() const { return parent ? parent->Rotation() * localRotation : localRotation; }

void Transform::SetRotation(const glm::quat& q) {
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    SetRotation(q);
    SetPosition(p);
}

glm::vec3 Transform::EulerAngles() const { return QuatToEuler(Rotation()); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(EulerToQuat(d)); }

// Multiplies axis by axis and ignores rotations between the levels, so for a rotated object under
// an unevenly scaled parent it only approximates the true stretch.
glm::vec3 Transform::LossyScale() const {
    glm::vec3 s = localScale;
    for (const Transform* t = parent; t; t = t->parent) s *= t->localScale;
    return s;
}

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const { return glm::vec3(LocalToWorld() * glm::vec4(p, 1.0f)); }
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(WorldToLocal() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return Rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(Rotation()) * d; }

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - Position();
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // When dir is almost parallel to up, the cross product below shrinks towards zero and gives no
    // usable direction; with the default up, +Z takes its place.
    if (std::fabs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    // Forward +Z, up +Y, right = up x forward (left-handed basis).
    glm::vec3 right = glm::normalize(glm::cross(up, dir));
    glm::vec3 newUp = glm::cross(dir, right);
    glm::mat3 basis(right, newUp, dir);
    SetRotation(glm::quat_cast(basis));
}

void Transform::Translate(const glm::vec3& worldDelta) { SetPosition(Position() + worldDelta); }

void Transform::Rotate(const glm::vec3& localEuler) { SetLocalRotation(localRotation * EulerToQuat(localEuler)); }

void Transform::AttachChild(Transform* child, int index) {
    if (index < 0 || index > ChildCount()) children.push_back(child);
    else children.insert(children.begin() + index, child);
}

void Transform::DetachChild(Transform* child) { std::erase(children, child); }

// An object counts as its own child here, which is how SetParent also refuses to hang an object
// under itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent)
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent) t = t->parent;
    return t;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent) return;
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("Cannot make '" + Name() + "' a child of its own descendant.");
        return;
    }
    GameObject& me = GetGameObject();
    // The world placement is only worked out when it is to be kept.
    glm::vec3 wp{0.0f};
    glm::quat wr{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 ws{1.0f};
    if (worldPositionStays) {
        wp = Position();
        wr = Rotation();
        ws = LossyScale();
    }
    bool wasActive = me.ActiveInHierarchy();

    // Move ownership of the object to its new place.
    std::unique_ptr<GameObject> owned;
    // The owning pointer is taken out of the old parent's childObjects or the scene's roots and
    // held here until the new list takes it, so erasing the old entry does not destroy the object.
    if (parent) {
        auto& siblings = parent->GetGameObject().childObjects;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == &me; });
        if (it != siblings.end()) {
            owned = std::move(*it);
            siblings.erase(it);
        }
        parent->DetachChild(this);
    } else if (me.scene) {
        auto& roots = me.scene->roots;
        auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == &me; });
        if (it != roots.end()) {
            owned = std::move(*it);
            roots.erase(it);
        }
    } else {
        owned.reset(&me);  // a detached object being placed for the first time
    }
    // Taken before scene and parent are overwritten: an object that loses its parent becomes a
    // root of this scene, or of the active one if it had none.
    Scene* oldScene = me.GetScene();
    me.scene = nullptr;
    parent = newParent;
    if (newParent) {
        newParent->GetGameObject().childObjects.push_back(std::move(owned));
        newParent->AttachChild(this);
    } else {
        Scene* target = oldScene;
        if (!target && Runtime::HasCurrent()) target = &Runtime::Current().ActiveScene();
        if (target) {
            me.scene = target;
            target->roots.push_back(std::move(owned));
        } else {
            owned.release();  // no scene: the caller keeps ownership
        }
    }

    Runtime* rt = Runtime::HasCurrent() ? &Runtime::Current() : nullptr;
    // Without a new parent this demands me.live, so attach can only be true when a tree that is
    // not live goes under a live parent.
    bool parentLive = newParent ? newParent->GetGameObject().live : (me.scene != nullptr && me.live);
    bool attach = rt && parentLive && !me.live;
    if (worldPositionStays) {
        glm::quat pr = parent ? parent->Rotation() : glm::quat(1, 0, 0, 0);
        glm::vec3 ps = parent ? parent->LossyScale() : glm::vec3(1);
        localRotation = glm::normalize(glm::inverse(pr) * wr);
        // World scale divided by the parent's: 6 under a parent of 2 becomes 3. On an axis where
        // the parent's scale is 0, the world value is kept to avoid dividing by zero.
        localScale = glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                               ps.z != 0 ? ws.z / ps.z : ws.z);
        MarkDirty();
        SetPosition(wp);
    } else if (!attach) {
        MarkDirty();
    }

    // Comes after the new parent and scene are set. A tree that was live already is then only
    // reported to the runtime, with its earlier active state.
    me.RefreshActiveInHierarchy();
    // A tree that joins the live hierarchy here is marked moved by the walk that registers it;
    // nothing between here and there reads a placement.
    if (attach) rt->Attach(me, !worldPositionStays);
    else if (rt && me.live) rt->OnActiveChanged(me, wasActive);
}

int Transform::GetSiblingIndex() const {
    if (!parent) {
        Scene* s = GetGameObject().scene;
        if (!s) return 0;
        for (size_t i = 0; i < s->roots.size(); ++i)
            if (s->roots[i].get() == &GetGameObject()) return static_cast<int>(i);
        return 0;
    }
    auto& c = parent->children;
    return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

// The index is counted after the item has been taken out: in A, B, C, D, moving A to 2 gives B, C,
// A, D. Negative values become 0 and those past the end become the last place.
void Transform::SetSiblingIndex(int index) {
    auto reorder = [index](auto& list, auto* item) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& e) { return &*e == &*item; });
        if (it == list.end()) return;
        auto moved = std::move(*it);
        list.erase(it);
        size_t at = std::min(static_cast<size_t>(std::max(index, 0)), list.size());
        list.insert(list.begin() + static_cast<long>(at), std::move(moved));
    };
    // Both the owning list and the pointer list are rearranged, as GetSiblingIndex and Find read
    // only the second.
    if (parent) {
        auto& objs = parent->GetGameObject().childObjects;
        auto it = std::find_if(objs.begin(), objs.end(), [&](auto& p) { return p.get() == &GetGameObject(); });
        if (it != objs.end()) {
            auto moved = std::move(*it);
            objs.erase(it);
            size_t at = std::min(static_cast<size_t>(std::max(index, 0)), objs.size());
            objs.insert(objs.begin() + static_cast<long>(at), std::move(moved));
        }
        auto& ch = parent->children;
        std::erase(ch, this);
        size_t at = std::min(static_cast<size_t>(std::max(index, 0)), ch.size());
        ch.insert(ch.begin() + static_cast<long>(at), this);
    } else if (Scene* s = GetGameObject().scene) {
        reorder(s->roots, &GetGameObject());
    }
}

// Relies on SetSiblingIndex cutting the index to the list's end.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Each level takes the first child with the name and does not go back to try a later one of the
// same name. An empty path gives this transform, and a trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children)
            if (c->GetGameObject().Name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

}  // namespace engine
