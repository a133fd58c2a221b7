#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
namespace detail {
struct ObjectTreeCopy;
}

// Placement in the hierarchy. Y is up and forward is +Z; Euler angles are in degrees, applied
// Z first, then X, then Y (roll, pitch, yaw). Every object has exactly one, created with it.
class Transform final : public Component {
public:
    glm::vec3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(const glm::vec3& p);
    glm::quat LocalRotation() const { return localRotation; }
    void SetLocalRotation(const glm::quat& q);
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 LocalScale() const { return localScale; }
    void SetLocalScale(const glm::vec3& s);

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 LossyScale() const;
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;

    // Turns forward towards a world point, keeping up as close to worldUp as possible.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});
    void Translate(const glm::vec3& worldDelta);
    void Rotate(const glm::vec3& localEulerDegrees);

    Transform* Parent() const { return parent; }
    // With worldPositionStays the world placement is kept and the local values change.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(children.size()); }
    Transform* GetChild(int index) const { return children.at(static_cast<size_t>(index)); }
    const std::vector<Transform*>& Children() const { return children; }
    // Finds a descendant by a path of names ("Arm/Hand"); inactive ones included.
    Transform* Find(std::string_view path) const;
    Transform* Root();
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;

    // Changes whenever this transform's world matrix may have changed.
    std::uint64_t Version() const { return version; }

    static glm::quat EulerToQuat(const glm::vec3& degrees);
    static glm::vec3 QuatToEuler(const glm::quat& q);  // each angle in [0, 360)

private:
    friend class GameObject;
    friend class Runtime;
    friend struct detail::ObjectTreeCopy;
    void MarkDirty();
    // This transform alone is marked moved; MarkDirty does it for the whole subtree.
    void MarkMoved() {
        dirty = true;
        ++version;
    }
    void AttachChild(Transform* child, int index = -1);
    void DetachChild(Transform* child);

    // First, in the end of the base's last word.
    mutable bool dirty = true;
    // The hierarchy and the local placement share the line after the base's fields, which walks
    // of the hierarchy read.
    Transform* parent = nullptr;
    std::vector<Transform*> children;
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};
    mutable glm::mat4 world{1.0f};
    std::uint64_t version = 1;
};

}  // namespace engine
