#pragma once
// A wheel of a vehicle: a ray cast down from its object's position (on a child of the body)
// with a spring-damper suspension and tyre grip. The wheel's object is the top of the
// suspension; the wheel's centre hangs `suspensionDistance` below it at full extension. The
// wheel pushes on the first Rigidbody above it.
// Disabled wheels neither carry nor grip. A wheel with no body above it does nothing, with
// one error line naming it.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hr {

class Collider;
class Rigidbody;

struct JointSpring {
    float spring = 35000;         ///< N/m
    float damper = 4500;          ///< N·s/m
    float targetPosition = 0.5f;  ///< 0..1 of the travel where the spring rests (unused: kept
                                  ///< for scene data; the spring pushes from full extension)
};

struct WheelHit {
    Vec3 point;
    Vec3 normal;
    float forwardSlip = 0;   ///< m/s the tyre slides along its rolling direction
    float sidewaysSlip = 0;  ///< m/s it slides sideways
    float force = 0;         ///< N the suspension pushes with
    Collider* collider = nullptr;
};

class WheelCollider : public Component {
  public:
    ~WheelCollider() override;

    float radius = 0.5f;              ///< m
    float suspensionDistance = 0.3f;  ///< m of travel
    JointSpring suspensionSpring;
    float forwardFriction = 1.1f;   ///< grip coefficient along the rolling direction
    float sidewaysFriction = 1.0f;  ///< grip coefficient across it

    // Set by the vehicle every step.
    float motorTorque = 0;  ///< N·m, positive drives forwards
    float brakeTorque = 0;  ///< N·m, stops the wheel in either direction
    float steerAngle = 0;   ///< degrees about the body's up axis, positive to the right

    /// The last step's result.
    bool isGrounded() const { return grounded_; }
    /// Revolutions per minute, positive rolling forwards.
    float rpm() const { return rpm_; }
    /// 0 at full extension .. 1 fully compressed.
    float compression() const { return compression_; }
    bool GetGroundHit(WheelHit& hit) const;
    /// Where the wheel's centre is and how it is turned (steer and roll), for drawing.
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    /// The body the wheel pushes on, or null.
    Rigidbody* attachedRigidbody() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class VehicleSystem;
    bool grounded_ = false;
    float rpm_ = 0;
    float compression_ = 0;
    float rollDegrees_ = 0;
    float lastCompressionMetres_ = 0;
    WheelHit hit_;
    bool reportedNoBody_ = false;
};

}  // namespace hr
