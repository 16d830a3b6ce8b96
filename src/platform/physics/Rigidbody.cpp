/*
 * Holds a body's settings and passes its live work to the PhysicsWorld service. Setters refuse bad
 * input with an error line, store the value in the body, then mark the body as changed, so
 * settings made before a world exists are kept for when the body joins it. Velocities follow the
 * same pattern through the pending fields, while forces and sleep requests go straight to the
 * world and are dropped when there is none. Pose is read from and written to the object's
 * transform, not Bullet.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld.h"

namespace hr {

namespace {
// Looks the world up without creating it, so queries, setters and teardown must handle null; only
// OnEnable asks for the service with Service().
PhysicsWorld* WorldOf(const Rigidbody& b) {
    return b.runtime().FindService<PhysicsWorld>();
}
}  // namespace

Rigidbody::~Rigidbody() {
    // The slot starts at -1, so a body that never got one skips the runtime lookup here.
    if (worldSlot_ >= 0)
        if (PhysicsWorld* w = WorldOf(*this)) w->Remove(*this);
}

void Rigidbody::OnEnable() {
    runtime().Service<PhysicsWorld>().Add(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* w = WorldOf(*this)) w->Remove(*this);
}

void Rigidbody::OnDestroy() {
    OnDisable();
}

namespace {
// Always returns false, so FiniteVec can log and fail in one expression.
bool Refuse(const Rigidbody& b, const char* what) {
    Log::Error(std::string("Physics: body '") + b.gameObject().Path() + "' was given " + what +
               "; it is ignored");
    return false;
}
bool FiniteVec(const Rigidbody& b, Vec3 v, const char* what) {
    return v.IsFinite() || Refuse(b, what);
}
}  // namespace

namespace {
// A setting the built body depends on changed: the world rebuilds it before the next step.
void Changed(Rigidbody& b) {
    // With no world there is nothing to mark; the new value waits in the fields.
    if (PhysicsWorld* w = WorldOf(b)) w->Changed(b);
}
}  // namespace

void Rigidbody::SetMass(float kg) {
    // NaN compares false with everything, so `kg <= 0` alone would let it through; isfinite stops
    // it, and infinity too.
    if (!std::isfinite(kg) || kg <= 0) {
        Refuse(*this, "a mass that is not a finite number above 0");
        return;
    }
    mass_ = kg;
    Changed(*this);
}

void Rigidbody::SetDrag(float perSecond) {
    // Zero is allowed here, unlike for mass, and means no damping.
    if (!std::isfinite(perSecond) || perSecond < 0) {
        Refuse(*this, "a drag that is not a finite number of 0 or more");
        return;
    }
    drag_ = perSecond;
    Changed(*this);
}

void Rigidbody::SetAngularDrag(float perSecond) {
    if (!std::isfinite(perSecond) || perSecond < 0) {
        Refuse(*this, "an angular drag that is not a finite number of 0 or more");
        return;
    }
    angularDrag_ = perSecond;
    Changed(*this);
}

void Rigidbody::SetUseGravity(bool on) {
    // Setting the same value again returns early, so it doesn't cause a needless rebuild.
    if (on == useGravity_) return;
    useGravity_ = on;
    Changed(*this);
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    Changed(*this);
}

Vec3 Rigidbody::centerOfMass() const {
    // A custom centre needs no world. The default one depends on the built colliders, so it reads
    // as zero until the body has a slot.
    if (customCenter_) return center_;
    PhysicsWorld* w = WorldOf(*this);
    return w && worldSlot_ >= 0 ? w->CenterOfMass(*this) : Vec3{};
}

void Rigidbody::SetCenterOfMass(Vec3 local) {
    if (!FiniteVec(*this, local, "a centre of mass that is not finite")) return;
    customCenter_ = true;
    center_ = local;
    Changed(*this);
}

void Rigidbody::ResetCenterOfMass() {
    // center_ keeps its old value, but it is ignored while the flag is false.
    customCenter_ = false;
    Changed(*this);
}

Vec3 Rigidbody::worldCenterOfMass() const {
    return gameObject().transform.TransformPoint(centerOfMass());
}

Vec3 Rigidbody::velocity() const {
    // Starts from the pending values, which stand as the answer when there is no world to read
    // from.
    Vec3 v = pendingVelocity_, w = pendingAngular_;
    if (PhysicsWorld* world = WorldOf(*this)) world->ReadVelocity(*this, v, w);
    return v;
}

void Rigidbody::SetVelocity(Vec3 v) {
    if (!FiniteVec(*this, v, "a velocity that is not finite")) return;
    pendingVelocity_ = v;
    // The null pointer means no angular velocity is given, so only the linear one is written.
    if (PhysicsWorld* w = WorldOf(*this)) w->WriteVelocity(*this, &v, nullptr);
}

Vec3 Rigidbody::angularVelocity() const {
    Vec3 v = pendingVelocity_, w = pendingAngular_;
    if (PhysicsWorld* world = WorldOf(*this)) world->ReadVelocity(*this, v, w);
    return w;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    if (!FiniteVec(*this, w, "an angular velocity that is not finite")) return;
    pendingAngular_ = w;
    if (PhysicsWorld* world = WorldOf(*this)) world->WriteVelocity(*this, nullptr, &w);
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
    PhysicsWorld* w = WorldOf(*this);
    // Without a world the point's offset is ignored and the result is just the pending linear
    // velocity.
    return w ? w->PointVelocity(*this, worldPoint) : velocity();
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (!FiniteVec(*this, force, "a force that is not finite")) return;
    PhysicsWorld* w = WorldOf(*this);
    if (!w) return;
    switch (mode) {
        case ForceMode::Force:
            w->ApplyForce(*this, force, nullptr, false);
            break;
        case ForceMode::Impulse:
            w->ApplyForce(*this, force, nullptr, true);
            break;
        case ForceMode::Acceleration:
            // The world takes only forces and impulses, so mass is multiplied in first: 2 m/s² on
            // a 5 kg body becomes 10 N.
            w->ApplyForce(*this, force * mass_, nullptr, false);
            break;
        case ForceMode::VelocityChange:
            // Same scaling as an impulse: 3 m/s on a 2 kg body becomes 6 N·s.
            w->ApplyForce(*this, force * mass_, nullptr, true);
            break;
    }
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (!FiniteVec(*this, force, "a force that is not finite") ||
        !FiniteVec(*this, worldPoint, "a force point that is not finite"))
        return;
    PhysicsWorld* w = WorldOf(*this);
    if (!w) return;
    // The four modes come down to two independent choices, whether to scale by mass and whether to
    // apply at once; VelocityChange does both.
    const bool scaled = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
    const bool impulse = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
    w->ApplyForce(*this, scaled ? force * mass_ : force, &worldPoint, impulse);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!FiniteVec(*this, torque, "a torque that is not finite")) return;
    if (PhysicsWorld* w = WorldOf(*this))
        w->ApplyTorque(*this, torque,
                       mode == ForceMode::Impulse || mode == ForceMode::VelocityChange);
}

void Rigidbody::AddRelativeForce(Vec3 localForce, ForceMode mode) {
    // Uses the transform's orientation at the time of the call; AddForce then does the finite
    // check.
    AddForce(gameObject().transform.TransformDirection(localForce), mode);
}

bool Rigidbody::IsSleeping() const {
    PhysicsWorld* w = WorldOf(*this);
    return w && w->Sleeping(*this);
}

void Rigidbody::Sleep() {
    if (PhysicsWorld* w = WorldOf(*this)) w->SetSleeping(*this, true);
}

void Rigidbody::WakeUp() {
    if (PhysicsWorld* w = WorldOf(*this)) w->SetSleeping(*this, false);
}

Vec3 Rigidbody::position() const {
    return gameObject().transform.position();
}

Quat Rigidbody::rotation() const {
    return gameObject().transform.rotation();
}

void Rigidbody::SetPosition(Vec3 p) {
    if (!FiniteVec(*this, p, "a position that is not finite")) return;
    gameObject().transform.SetPosition(p);
}

void Rigidbody::SetRotation(Quat q) {
    if (!q.IsFinite()) {
        Refuse(*this, "a rotation that is not finite");
        return;
    }
    gameObject().transform.SetRotation(q);
}

void Rigidbody::MovePosition(Vec3 p) {
    if (!FiniteVec(*this, p, "a position that is not finite")) return;
    // MoveKinematic takes a whole pose, so the current rotation is filled in.
    if (PhysicsWorld* w = WorldOf(*this)) w->MoveKinematic(*this, p, rotation());
}

void Rigidbody::MoveRotation(Quat q) {
    if (!q.IsFinite()) {
        Refuse(*this, "a rotation that is not finite");
        return;
    }
    if (PhysicsWorld* w = WorldOf(*this)) w->MoveKinematic(*this, position(), q);
}

Rigidbody* FindRigidbodyInParents(GameObject& object) {
    // The search starts at the object itself and passes over disabled or inactive bodies, so a
    // collider under one can belong to a body higher up.
    for (GameObject* o = &object; o; o = o->parent())
        if (auto* b = o->GetComponent<Rigidbody>(); b && b->isActiveAndEnabled()) return b;
    return nullptr;
}

}  // namespace hr
