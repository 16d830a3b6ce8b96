#include "platform/vehicle/VehicleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/Trailer.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/WheelCollider.h"

namespace hr {

namespace {
template <class T>
void Erase(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
// Share of the lateral slide a wheel takes out per step: below 1, so wheels sharing a body
// never overshoot each other into a shimmy.
constexpr float kLateralStiffness = 0.45f;
// Tyre forces act this far of the way from the contact up to the centre of mass's height, as
// anti-roll bars would: trucks lean in bends without tipping at the grip limit.
constexpr float kRollFactor = 0.55f;
constexpr float kRollingResistance = 0.012f;
}  // namespace

VehicleSystem::VehicleSystem(Runtime& runtime) : runtime_(runtime) {
    runtime.Service<PhysicsWorld>();  // the bodies step first
    hook_ = runtime.AddHook(FixedStepStage::AfterPhysics, [this](double s) { Step(s); });
}

VehicleSystem::~VehicleSystem() {
    runtime_.RemoveHook(hook_);
}

void VehicleSystem::Add(WheelCollider& w) {
    wheels_.push_back(&w);
}
void VehicleSystem::Remove(WheelCollider& w) {
    Erase(wheels_, &w);
}
void VehicleSystem::Add(VehicleController& v) {
    vehicles_.push_back(&v);
}
void VehicleSystem::Remove(VehicleController& v) {
    Erase(vehicles_, &v);
}
void VehicleSystem::Add(Trailer& t) {
    trailers_.push_back(&t);
}
void VehicleSystem::Remove(Trailer& t) {
    Erase(trailers_, &t);
}

void VehicleSystem::Step(double seconds) {
    if (seconds <= 0) return;
    const std::vector<VehicleController*> vehicles = vehicles_;
    for (VehicleController* v : vehicles)
        runtime_.Guard(v, "vehicle step", [&] { v->Drive(seconds); });
    // Each wheel's body, its grip, and how many of that body's wheels stood on the ground in
    // the last step (they share its weight).
    const size_t n = wheels_.size();
    stepping_.assign(n, {});
    for (size_t i = 0; i < n; ++i) {
        WheelStep& s = stepping_[i];
        s.body = wheels_[i]->attachedRigidbody();
        if (i > 0 && stepping_[i - 1].body == s.body) {
            s.grip = stepping_[i - 1].grip;
        } else if (s.body) {
            if (auto* vc = s.body->GetComponent<VehicleController>()) s.grip = vc->tuning.grip;
        }
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < n; ++k)
            if (wheels_[k]->grounded_ && stepping_[k].body == stepping_[i].body)
                ++stepping_[i].grounded;
    for (Trailer* t : trailers_) {
        const VehicleController* truck = t->tractor();
        float brake = 1;  // an uncoupled trailer stands on its brakes
        if (truck) {
            const bool parked =
                std::fabs(truck->speedKmh()) < 1.5f && truck->appliedDrive() < 0.05f;
            brake = parked ? 1.0f : truck->appliedBrake();
        }
        const Rigidbody* body = t->GetComponent<Rigidbody>();
        for (size_t i = 0; i < n; ++i) {
            if (!body || stepping_[i].body != body) continue;
            WheelCollider& w = *wheels_[i];
            w.motorTorque = 0;
            w.steerAngle = 0;
            w.brakeTorque = brake * t->brakeTorque;
        }
    }
    for (size_t i = 0; i < n; ++i)
        StepWheel(*wheels_[i], stepping_[i], seconds);
}

void VehicleSystem::StepWheel(WheelCollider& w, const WheelStep& s, double seconds) {
    const float dt = static_cast<float>(seconds);
    Rigidbody* body = s.body;
    if (!body) {
        if (!w.reportedNoBody_)
            Log::Error("Vehicle: wheel '" + w.gameObject().Path() +
                       "' has no rigid body above it; it does nothing");
        w.reportedNoBody_ = true;
        w.grounded_ = false;
        return;
    }
    const float travel = std::max(w.suspensionDistance, 0.0f);
    const float radius = w.radius;
    if (!(radius > 0) || !std::isfinite(travel) || !std::isfinite(w.motorTorque) ||
        !std::isfinite(w.brakeTorque) || !std::isfinite(w.steerAngle)) {
        if (!w.reportedNoBody_)
            Log::Error("Vehicle: wheel '" + w.gameObject().Path() +
                       "' has a radius, travel or torque that is not a finite positive number; "
                       "it does nothing");
        w.reportedNoBody_ = true;
        w.grounded_ = false;
        return;
    }
    const Transform& bt = body->gameObject().transform;
    const Vec3 up = bt.up();
    const Vec3 mount = w.gameObject().transform.position();
    const float reach = travel + radius;
    RaycastHit hit;
    auto& world = runtime_.Service<PhysicsWorld>();
    if (body->isKinematic() || !world.Raycast(mount, -up, reach, &hit, false, body)) {
        w.grounded_ = false;
        w.compression_ = 0;
        w.lastCompressionMetres_ = 0;
        w.rpm_ *= 0.98f;
        w.rollDegrees_ += w.rpm_ * 6.0f * dt;
        return;
    }
    const float compression = std::clamp(reach - hit.distance, 0.0f, travel > 0 ? travel : reach);
    // Touching down: no speed of compression yet (the travel from full extension is not one).
    const float compressionSpeed = w.grounded_ ? (compression - w.lastCompressionMetres_) / dt : 0;
    w.lastCompressionMetres_ = compression;
    w.compression_ = travel > 0 ? compression / travel : 1;
    float load =
        w.suspensionSpring.spring * compression + w.suspensionSpring.damper * compressionSpeed;
    // Bottomed out: the rim takes what the spring cannot.
    if (hit.distance < radius) load += w.suspensionSpring.spring * (radius - hit.distance) * 4;
    load = std::max(load, 0.0f);

    const float share = body->mass() / static_cast<float>(std::max(s.grounded, 1));

    const Vec3 n = hit.normal;
    Vec3 fwd = Quat::AngleAxis(w.steerAngle, up) * bt.forward();
    fwd = (fwd - n * Dot(fwd, n)).Normalized();
    const Vec3 side = Cross(n, fwd);
    Vec3 v = body->GetPointVelocity(hit.point);
    if (hit.rigidbody) v -= hit.rigidbody->GetPointVelocity(hit.point);
    const float vLong = Dot(v, fwd);
    const float vLat = Dot(v, side);
    const float grip = s.grip;

    // Along the tyre: drive, brake and rolling resistance; the brake never turns the wheel
    // backwards within a step, so a braked truck stops and stays.
    float fx = w.motorTorque / radius;
    const float stopForce = share * std::fabs(vLong) / dt;
    const float brake = std::min(w.brakeTorque / radius + kRollingResistance * load, stopForce);
    fx -= (vLong > 0 ? 1.0f : -1.0f) * brake;
    const float maxLong = w.forwardFriction * grip * load;
    fx = std::clamp(fx, -maxLong, maxLong);
    // Across it: take out part of the slide, within grip.
    const float maxLat = w.sidewaysFriction * grip * load;
    const float fy = std::clamp(-vLat * share / dt * kLateralStiffness, -maxLat, maxLat);

    body->AddForceAtPosition(up * load, mount);
    const Vec3 com = body->worldCenterOfMass();
    const Vec3 at = hit.point + up * (Dot(com - hit.point, up) * kRollFactor);
    body->AddForceAtPosition(fwd * fx + side * fy, at);
    if (hit.rigidbody && !hit.rigidbody->isKinematic())
        hit.rigidbody->AddForceAtPosition(-(up * load + fwd * fx + side * fy), hit.point);

    w.grounded_ = true;
    w.hit_ = {hit.point, n, vLong, vLat, load, hit.collider};
    w.rpm_ = vLong / (2 * kPi * radius) * 60;
    w.rollDegrees_ = std::fmod(w.rollDegrees_ + w.rpm_ * 6.0f * dt, 360.0f);
}

}  // namespace hr
