#pragma once
// An object's place in the world: position, rotation and scale relative to its parent, with
// the world pose worked out from the parent chain and cached until something above changes.
#include <cstdint>

#include "platform/core/Math.h"

namespace hr {

class GameObject;

enum class Space { Self, World };

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }
    /// The parent's transform, or null for a root.
    Transform* parent() const;

    // --- relative to the parent ---------------------------------------------------------
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    void SetLocalPositionAndRotation(Vec3 p, Quat q);
    /// Local rotation as Euler angles in degrees (see Quat::Euler).
    Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }

    // --- in the world -------------------------------------------------------------------
    Vec3 position() const;
    Quat rotation() const;
    /// The product of the scales down the chain (exact while no parent is both rotated and
    /// scaled unevenly).
    Vec3 lossyScale() const;
    /// Sets the world pose; the local values are worked out through the parent.
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetPositionAndRotation(Vec3 p, Quat q);
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }

    /// The object's own axes in the world.
    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }

    /// A point or direction of this object's local space in the world, and back.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }

    /// Turns by Euler angles in degrees about the object's own axes or the world's.
    void Rotate(Vec3 eulerDegrees, Space relativeTo = Space::Self);
    void Translate(Vec3 offset, Space relativeTo = Space::Self);

    /// Rises every time this object's world pose may have changed (its own or an ancestor's
    /// change), so a reader that keeps the value can tell whether anyone moved it since.
    std::uint64_t changeCount() const { return changeCount_; }

  private:
    friend class GameObject;
    void MarkDirty();  // this subtree's world poses are stale
    void Refresh() const;

    GameObject* owner_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
    std::uint64_t changeCount_ = 0;
    // The cached world pose.
    mutable bool dirty_ = true;
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_{1, 1, 1};
};

}  // namespace hr
