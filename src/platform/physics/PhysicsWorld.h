#pragma once
// The physics world of the loaded scenes: one per runtime, made when the first body or
// collider appears, found as the runtime service PhysicsWorld. Only this folder talks to
// Bullet; ids handed to Bullet are slot + generation, checked on every use.
//
// Each fixed step, in order:
//   Physics  – colliders, bodies and joints changed since the last step are rebuilt; bodies
//              whose transform code moved are teleported, kinematic bodies and triggers follow
//              their transforms; Bullet steps; dynamic bodies' poses are written back to their
//              transforms (parents before children).
//   Vehicles – (platform/vehicle) wheel forces for the next step.
//   Contacts – the touches found in the step are compared with the last step's; trigger and
//              collision enters and exits are delivered, sorted by the two colliders' creation
//              order, once per collider pair.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace hr {

class Collider;
class ConfigurableJoint;
class Rigidbody;
class Runtime;
struct RaycastHit;
struct TriangleSoup;

class PhysicsWorld {
  public:
    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The current runtime's world (made on first use) / or null when it has none yet.
    static PhysicsWorld& Get();
    static PhysicsWorld* Find();

    /// The Physics stage of one fixed step of `seconds`.
    void StepBodies(double seconds);
    /// The Contacts stage: delivers what the last StepBodies found.
    void DeliverContacts();

    Vec3 gravity() const;
    void SetGravity(Vec3 g);
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit, bool hitTriggers,
                 const Rigidbody* ignore = nullptr);
    bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit* hit);
    void CollectWalkableGeometry(TriangleSoup& walkable,
                                 std::vector<TriangleSoup>* obstacles = nullptr);

    /// A hash of every body's position, rotation and velocities, in creation order: equal
    /// runs give equal hashes. As 16 hex digits for the automation dump.
    std::uint64_t Hash();
    std::string HashHex();
    int BodyCount() const;
    /// Steps taken so far.
    std::int64_t StepCount() const;

    // --- used by the components -----------------------------------------------------------
    void Add(Collider& c);
    void Remove(Collider& c);
    void Changed(Collider& c);
    void Add(Rigidbody& b);
    void Remove(Rigidbody& b);
    void Changed(Rigidbody& b);  // mass, drag, gravity, kinematic, centre
    void Add(ConfigurableJoint& j);
    void Remove(ConfigurableJoint& j);
    // Direct state of a built body (false when it is not built yet).
    bool ReadVelocity(const Rigidbody& b, Vec3& v, Vec3& w) const;
    void WriteVelocity(Rigidbody& b, const Vec3* v, const Vec3* w);
    void ApplyForce(Rigidbody& b, Vec3 force, const Vec3* worldPoint, bool impulse);
    void ApplyTorque(Rigidbody& b, Vec3 torque, bool impulse);
    bool Sleeping(const Rigidbody& b) const;
    void SetSleeping(Rigidbody& b, bool sleeping);
    void MoveKinematic(Rigidbody& b, Vec3 p, Quat q);
    Vec3 CenterOfMass(const Rigidbody& b);
    Vec3 PointVelocity(const Rigidbody& b, Vec3 worldPoint) const;
    /// Builds everything that changed since the last step now (queries call it).
    void Flush();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hr
