#pragma once
// A rigid body: the object (and the colliders below it, up to the next body) moves as one
// under gravity, contacts and joints. The world writes the body's pose to its object's
// transform once per fixed step; setting that transform from code teleports the body.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hr {

class PhysicsWorld;

enum class ForceMode {
    Force,           ///< N, spread over the step
    Impulse,         ///< N·s, at once
    Acceleration,    ///< m/s², whatever the mass
    VelocityChange,  ///< m/s, at once, whatever the mass
};

class Rigidbody : public Component {
  public:
    ~Rigidbody() override;

    /// kg, above 0; a value that is not a finite positive number is refused with an error line.
    float mass() const { return mass_; }
    void SetMass(float kg);
    /// Linear drag per second: each step the velocity loses drag × step of itself.
    float drag() const { return drag_; }
    void SetDrag(float perSecond);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float perSecond);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool on);
    /// A kinematic body is moved by code (its transform) and pushes dynamic bodies without
    /// being pushed. Switching back to dynamic at run time lets it fall and be pushed.
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);
    /// The centre of mass in the object's local space. By default the volume-weighted centre
    /// of the body's colliders.
    Vec3 centerOfMass() const;
    void SetCenterOfMass(Vec3 local);
    void ResetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    /// World velocities (m/s and rad/s). Setting them wakes the body.
    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(Vec3 w);
    /// The world velocity of a world point moving with the body.
    Vec3 GetPointVelocity(Vec3 worldPoint) const;

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);

    /// A body at rest is put to sleep by the world and wakes when touched or pushed.
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    /// The body's world pose (its object's).
    Vec3 position() const;
    Quat rotation() const;
    /// Teleports (also what setting the object's transform does).
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    /// Kinematic bodies: move there over the next step, pushing what is in the way.
    void MovePosition(Vec3 p);
    void MoveRotation(Quat q);

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool customCenter_ = false;
    Vec3 center_;
    // Values set before the world built the body, handed over when it does.
    Vec3 pendingVelocity_;
    Vec3 pendingAngular_;
    std::int32_t worldSlot_ = -1;
};

/// The first rigid body on `object` or its ancestors, or null.
Rigidbody* FindRigidbodyInParents(GameObject& object);

}  // namespace hr
