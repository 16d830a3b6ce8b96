/*
 * Keeps a wheel's settings and the results of the last step, while the stepping itself belongs to
 * the vehicle system, which is a friend and can reach the private results. Enabling enters the
 * wheel there, and disabling or destroying it takes it out.
 */
#include "platform/vehicle/WheelCollider.h"

#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleSystem.h"

namespace hr {

WheelCollider::~WheelCollider() {
    // The lookup may give null, and then there is no list to leave.
    if (auto* s = runtime().FindService<VehicleSystem>()) s->Remove(*this);
}

void WheelCollider::OnEnable() {
    runtime().Service<VehicleSystem>().Add(*this);
}

void WheelCollider::OnDisable() {
    if (auto* s = runtime().FindService<VehicleSystem>()) s->Remove(*this);
    grounded_ = false;
    compression_ = 0;
    lastCompressionMetres_ = 0;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    const Transform& t = gameObject().transform;
    Rigidbody* body = attachedRigidbody();
    const Quat base = body ? body->rotation() : t.rotation();
    const Vec3 up = base * Vec3::Up();
    // With 0.3 m of travel and a compression of 0.5, the centre hangs 0.15 m below the object.
    position = t.position() - up * (suspensionDistance * (1 - compression_));
    rotation = base * Quat::Euler(rollDegrees_, steerAngle, 0);
}

Rigidbody* WheelCollider::attachedRigidbody() const {
    return FindRigidbodyInParents(gameObject());
}

}  // namespace hr
