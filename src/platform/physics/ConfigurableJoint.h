#pragma once
// A joint between this object's body and a connected body (or the world), with each of the
// six motions locked, limited or free. Used for the trailer hitch: linear motions locked,
// angular motions limited, so a jackknife stops at the angular limits.
//
// The fields are scene settings; the world reads them before each step and rebuilds the
// joint when any of them changed, so they may be changed at run time (the connected body at
// coupling). A connected body that is gone leaves the joint inert, with one error line.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace hr {

class Rigidbody;

enum class ConfigurableJointMotion { Locked, Limited, Free };

class ConfigurableJoint : public Component {
  public:
    ~ConfigurableJoint() override;

    /// The other body; empty joins this body to a fixed point of the world.
    Handle<Rigidbody> connectedBody;
    /// Where the joint sits, in this object's local space.
    Vec3 anchor;
    /// Where it sits on the connected body, in that body's local space (world space without
    /// one). With `autoConfigureConnectedAnchor` it is worked out from `anchor` whenever the
    /// joint is built, so the two bodies keep the pose they have then.
    Vec3 connectedAnchor;
    bool autoConfigureConnectedAnchor = true;

    /// The joint's axes in this object's local space: `axis` is angular X, `secondaryAxis`
    /// angular Y, their cross product angular Z.
    Vec3 axis{1, 0, 0};
    Vec3 secondaryAxis{0, 1, 0};

    ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;

    /// Metres each limited linear motion may move either way.
    float linearLimit = 0;
    /// Degrees: angular X between low and high; angular Y and Z within ± their limit.
    float lowAngularXLimit = -20;
    float highAngularXLimit = 20;
    float angularYLimit = 60;
    float angularZLimit = 20;
    /// Whether the two joined bodies collide with each other.
    bool enableCollision = false;

    /// The connected anchor as the world last built it (the worked-out one when automatic).
    Vec3 builtConnectedAnchor() const { return builtConnectedAnchor_; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    Vec3 builtConnectedAnchor_;
    int worldSlot_ = -1;
};

}  // namespace hr
