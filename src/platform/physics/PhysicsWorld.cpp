// The physics world on Bullet: the world itself, its stages, and the state of built bodies.
// Its other jobs have files of their own beside this one (see PhysicsWorldImpl.h).
#include "platform/physics/PhysicsWorldImpl.h"

namespace hr {

// Connects the physics world to the runtime's fixed step and gives components access to their
// bodies. Two hooks drive it: the Physics stage steps the bodies and the Contacts stage delivers
// the touches that step found. The other calls look up a body's record with BodyOf and act on the
// Bullet body directly, doing nothing or returning a neutral value when it is not in the world.
// Those that set a body moving also wake it, because Bullet does not advance sleeping bodies.
PhysicsWorld::PhysicsWorld(Runtime& runtime) : impl_(std::make_unique<Impl>(runtime)) {
    impl_->stepHooks[0] =
        runtime.AddHook(FixedStepStage::Physics, [this](double s) { StepBodies(s); });
    impl_->stepHooks[1] =
        runtime.AddHook(FixedStepStage::Contacts, [this](double) { DeliverContacts(); });
}

// The hooks capture this, so they are removed before impl_ goes; a hook left behind would call
// into a destroyed world.
PhysicsWorld::~PhysicsWorld() {
    impl_->runtime.RemoveHook(impl_->stepHooks[0]);
    impl_->runtime.RemoveHook(impl_->stepHooks[1]);
}

PhysicsWorld& PhysicsWorld::Get() {
    return Runtime::Get().Service<PhysicsWorld>();
}

// Unlike Get, this creates nothing, and a missing runtime also gives null.
PhysicsWorld* PhysicsWorld::Find() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->FindService<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::StepBodies(double seconds) {
    impl_->Step(seconds);
}

void PhysicsWorld::DeliverContacts() {
    impl_->DeliverContacts();
}

void PhysicsWorld::Flush() {
    impl_->Flush();
}

Vec3 PhysicsWorld::gravity() const {
    return V(impl_->world->getGravity());
}

void PhysicsWorld::SetGravity(Vec3 g) {
    if (!g.IsFinite()) {
        Log::Error("Physics: gravity must be a finite vector; it stays as it was");
        return;
    }
    impl_->world->setGravity(B(g));
    // Bullet's own setGravity passes the vector on to active bodies only, so sleeping ones get it
    // here and are woken to respond.
    for (auto& b : impl_->bodies)
        if (b.inWorld && b.ptr->useGravity()) {
            b.body->setGravity(B(g));
            b.body->activate(true);
        }
}

std::int64_t PhysicsWorld::StepCount() const {
    return impl_->steps;
}

// Counts registered bodies, including those not yet built into the world.
int PhysicsWorld::BodyCount() const {
    int n = 0;
    for (const auto& b : impl_->bodies)
        n += b.used ? 1 : 0;
    return n;
}

// On false, v and w keep what the caller put there.
bool PhysicsWorld::ReadVelocity(const Rigidbody& b, Vec3& v, Vec3& w) const {
    const BodyRec* r = impl_->BodyOf(b);
    if (!r || !r->inWorld) return false;
    v = V(r->body->getLinearVelocity());
    w = V(r->body->getAngularVelocity());
    return true;
}

// A null pointer leaves that velocity as it is.
void PhysicsWorld::WriteVelocity(Rigidbody& b, const Vec3* v, const Vec3* w) {
    BodyRec* r = impl_->BodyOf(b);
    if (!r || !r->inWorld) return;
    if (v) r->body->setLinearVelocity(B(*v));
    if (w) r->body->setAngularVelocity(B(*w));
    // Writing zero to a resting body does not wake it.
    if (r->body->getLinearVelocity().length2() > 0 || r->body->getAngularVelocity().length2() > 0)
        r->body->activate(true);
}

void PhysicsWorld::ApplyForce(Rigidbody& b, Vec3 force, const Vec3* worldPoint, bool impulse) {
    BodyRec* r = impl_->BodyOf(b);
    if (!r || !r->inWorld || b.isKinematic()) return;
    // Bullet wants the offset from the centre of mass: a point at (1, 2, 0) with the centre at (0,
    // 2, 0) gives (1, 0, 0). Without a point the offset is zero and no spin results.
    const btVector3 rel =
        worldPoint ? B(*worldPoint) - r->body->getCenterOfMassPosition() : btVector3(0, 0, 0);
    // An impulse changes the velocity at once, while a force is gathered and acts over the next
    // step.
    if (impulse)
        r->body->applyImpulse(B(force), rel);
    else
        r->body->applyForce(B(force), rel);
    r->body->activate(true);
}

void PhysicsWorld::ApplyTorque(Rigidbody& b, Vec3 torque, bool impulse) {
    BodyRec* r = impl_->BodyOf(b);
    if (!r || !r->inWorld || b.isKinematic()) return;
    if (impulse)
        r->body->applyTorqueImpulse(B(torque));
    else
        r->body->applyTorque(B(torque));
    r->body->activate(true);
}

bool PhysicsWorld::Sleeping(const Rigidbody& b) const {
    const BodyRec* r = impl_->BodyOf(b);
    return r && r->inWorld && !r->body->isActive();
}

void PhysicsWorld::SetSleeping(Rigidbody& b, bool sleeping) {
    BodyRec* r = impl_->BodyOf(b);
    if (!r || !r->inWorld || b.isKinematic()) return;
    if (sleeping) {
        // Cleared first, so that old motion does not resume when the body wakes.
        r->body->setLinearVelocity(btVector3(0, 0, 0));
        r->body->setAngularVelocity(btVector3(0, 0, 0));
        r->body->setActivationState(ISLAND_SLEEPING);
    } else {
        r->body->activate(true);
    }
}

// Only stores the target; SyncIn applies it on the next step, so of several calls before then the
// last one counts.
void PhysicsWorld::MoveKinematic(Rigidbody& b, Vec3 p, Quat q) {
    BodyRec* r = impl_->BodyOf(b);
    if (!r) return;
    r->hasMoveTarget = true;
    r->movePosition = p;
    r->moveRotation = q.Normalized();
}

Vec3 PhysicsWorld::CenterOfMass(const Rigidbody& b) {
    // Flushing first makes the answer reflect changes still waiting to be built.
    impl_->Flush();
    const BodyRec* r = impl_->BodyOf(b);
    return r ? r->com : Vec3{};
}

// Adds the spin's share to the linear velocity: turning at (0, 2, 0), a point offset by (1, 0, 0)
// gains (0, 0, -2).
Vec3 PhysicsWorld::PointVelocity(const Rigidbody& b, Vec3 worldPoint) const {
    const BodyRec* r = impl_->BodyOf(b);
    if (!r || !r->inWorld) return {};
    return V(r->body->getVelocityInLocalPoint(B(worldPoint) - r->body->getCenterOfMassPosition()));
}

}  // namespace hr
