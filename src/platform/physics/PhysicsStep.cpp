// One step of the physics world: moved bodies synced in, Bullet stepped, poses written back,
// the touches of the step gathered.
#include "platform/physics/PhysicsWorldImpl.h"

namespace hr {

// Carries one fixed step through Bullet and keeps game transforms and Bullet bodies in agreement.
// Step builds pending changes, SyncIn pushes moved transforms and kinematic targets in, Bullet
// advances, WriteOut copies poses back, and GatherTouches reduces the contact manifolds to one
// sorted touch per collider pair. The transforms' change counts tie the two directions together:
// each side records the count after its own write, so only changes made elsewhere are taken as
// moves. Bullet places a body at its centre of mass, hence the com offsets both ways.
void PhysicsWorld::Impl::SyncIn() {
    for (int slot : writeOrder) {
        BodyRec& b = bodies[slot];
        if (!b.inWorld) continue;
        const Transform& t = b.ptr->gameObject().transform;
        // A requested move wins over any change to the transform, which is overwritten with the
        // target.
        if (b.hasMoveTarget) {
            // Bullet makes the kinematic body's velocity from the move, so it pushes.
            b.hasMoveTarget = false;
            b.body->setWorldTransform(
                btTransform(B(b.moveRotation), B(b.movePosition + b.moveRotation * b.com)));
            b.body->activate(true);
            b.ptr->gameObject().transform.SetPositionAndRotation(b.movePosition, b.moveRotation);
            // Read after the transform was set, so the next step does not mistake this move for a
            // teleport.
            b.seenChange = t.changeCount();
            continue;
        }
        if (t.changeCount() == b.seenChange) continue;
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        if (!p.IsFinite() || !q.IsFinite()) {
            if (!b.reported)
                Log::Error("Physics: body '" + b.ptr->gameObject().Path() +
                           "' was given a position that is not a finite number; it stays "
                           "where it was");
            b.reported = true;
            // Puts Bullet's last pose back over the bad one and records the new count, so the same
            // value is not met again next step.
            WriteBack(b);
            continue;
        }
        // A teleport: no velocity is made of the jump, not even for a kinematic body.
        const btTransform pose(B(q), B(p + q * b.com));
        b.body->setWorldTransform(pose);
        // Bullet derives a kinematic body's velocity from the gap between its interpolation and
        // world transforms; setting both closes the gap. The move target above sets only the world
        // transform, to keep it.
        b.body->setInterpolationWorldTransform(pose);
        b.body->activate(true);
        b.seenChange = t.changeCount();
    }
    for (auto& c : colliders) {
        if (!c.used || !c.object) continue;
        const Transform& t = c.ptr->gameObject().transform;
        if (t.changeCount() == c.seenChange) continue;
        const btTransform pose = ColliderPose(c, nullptr);
        // The count is left unrecorded, so the collider is tried again on the next step.
        if (!V(pose.getOrigin()).IsFinite()) continue;
        c.object->setWorldTransform(pose);
        c.seenChange = t.changeCount();
        // With updates of all bounds switched off in the world, the broadphase would go on using
        // the old place without this.
        world->updateSingleAabb(c.object.get());
    }
}

// Undoes the offset SyncIn adds: with com (0, 0.5, 0), no rotation and a Bullet origin at height
// 1.5, the object goes to height 1. Recording the count marks the write as the world's own.
void PhysicsWorld::Impl::WriteBack(BodyRec& b) {
    Transform& t = b.ptr->gameObject().transform;
    const btTransform& w = b.body->getWorldTransform();
    const Quat q = Q(w.getRotation());
    t.SetPositionAndRotation(V(w.getOrigin()) - q * b.com, q);
    b.seenChange = t.changeCount();
}

// Follows the write order so that a parent is placed before its children; the other way round,
// moving the parent would carry children off the poses just written.
void PhysicsWorld::Impl::WriteOut() {
    for (int slot : writeOrder) {
        BodyRec& b = bodies[slot];
        if (!b.inWorld || b.ptr->isKinematic()) continue;
        // A sleeping body has not moved, so it is written only if its transform's count changed
        // since it was last seen.
        if (!b.body->isActive() && b.ptr->gameObject().transform.changeCount() == b.seenChange)
            continue;
        WriteBack(b);
    }
}

void PhysicsWorld::Impl::Merge(Touch& into, const Touch& t) {
    into.impulse += t.impulse;
    if (t.separation < into.separation) {
        into.separation = t.separation;
        into.point = t.point;
        into.normal = t.normal;
    }
}

void PhysicsWorld::Impl::GatherTouches() {
    found.clear();
    const int n = dispatcher->getNumManifolds();
    for (int m = 0; m < n; ++m) {
        btPersistentManifold* man = dispatcher->getManifoldByIndexInternal(m);
        const int points = man->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = man->getBody0();
        const btCollisionObject* o1 = man->getBody1();
        const size_t first = found.size();  // this manifold's touches start here
        // The pair of the last point looked at: the points of one manifold almost always
        // join the same two colliders.
        int index0 = -2, index1 = -2;
        Touch pair;
        bool valid = false, swap = false;
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& pt = man->getContactPoint(p);
            if (pt.m_index0 != index0 || pt.m_index1 != index1) {
                index0 = pt.m_index0;
                index1 = pt.m_index1;
                const int c0 = ColliderOf(o0, index0);
                const int c1 = ColliderOf(o1, index1);
                valid = c0 >= 0 && c1 >= 0 && c0 != c1 && colliders[c0].used && colliders[c1].used;
                // valid stays false for later points with the same indices, which are then dropped
                // without another lookup.
                if (!valid) continue;
                const ColliderRec& r0 = colliders[c0];
                const ColliderRec& r1 = colliders[c1];
                // Ordering by serial gives a pair the same key whichever way round Bullet holds
                // it.
                swap = r1.serial < r0.serial;
                pair.a = swap ? c1 : c0;
                pair.b = swap ? c0 : c1;
                pair.genA = colliders[pair.a].gen;
                pair.genB = colliders[pair.b].gen;
                pair.serialA = colliders[pair.a].serial;
                pair.serialB = colliders[pair.b].serial;
                pair.trigger = r0.trigger || r1.trigger;
            }
            // Triggers need contact or overlap, while solids still count as touching across a gap
            // of up to 0.01.
            if (!valid || pt.getDistance() > (pair.trigger ? 0.0f : 0.01f)) continue;
            Touch t = pair;
            // Bullet's normal points from body1 towards body0.
            const Vec3 normal = V(pt.m_normalWorldOnB);
            // Without a swap a is on body0, so Bullet's normal already runs from b to a; with one
            // it must be turned round.
            t.normal = swap ? -normal : normal;
            t.point = V(pt.getPositionWorldOnB());
            t.separation = pt.getDistance();
            t.impulse = pt.getAppliedImpulse();
            // Only this manifold's touches are searched; repeats from other manifolds are merged
            // after the sort.
            auto same = std::find_if(found.begin() + static_cast<std::ptrdiff_t>(first),
                                     found.end(), [&](const Touch& o) { return o.Same(t); });
            if (same != found.end())
                Merge(*same, t);
            else
                found.push_back(t);
        }
    }
    // Sorting brings repeats side by side and makes the order independent of Bullet's manifold
    // order.
    std::sort(found.begin(), found.end(),
              [](const Touch& x, const Touch& y) { return x.Before(y); });
    // One touch per pair, also where several manifolds join the same two colliders.
    size_t kept = 0;
    // Compacts in place: kept never passes i, so no unread touch is overwritten. Pairs X, X, Y end
    // as two entries.
    for (size_t i = 0; i < found.size(); ++i) {
        if (kept > 0 && found[kept - 1].Same(found[i]))
            Merge(found[kept - 1], found[i]);
        else
            found[kept++] = found[i];
    }
    found.resize(kept);
}

void PhysicsWorld::Impl::Step(double seconds) {
    lastStep = seconds;
    Flush();
    SyncIn();
    // With 0 substeps Bullet advances once by exactly the given time instead of cutting it into
    // its own fixed steps.
    world->stepSimulation(static_cast<btScalar>(seconds), 0);
    ++steps;
    WriteOut();
    GatherTouches();
}

}  // namespace hr
