// Queries against the physics world: rays and sphere sweeps.
#include "platform/physics/PhysicsWorldImpl.h"

namespace hr {

namespace {
// Answers ray and sphere queries with the closest hit. Raycast builds any pending changes, then
// sends a WorldRay through the broadphase; it filters each candidate, meets boxes with EnterBox
// and leaves the rest to Bullet. Both routes report into one ClosestHit, whose shrinking hit
// fraction lets farther candidates be dropped. SphereCast hands the whole sweep to Bullet and
// collects in ClosestSweep. Both queries finish in FillHit, which needs the recorded child index
// to name the collider inside a compound body.
struct ClosestHit : btCollisionWorld::ClosestRayResultCallback {
    ClosestHit(const btVector3& from, const btVector3& to, const btCollisionObject* skip)
        : ClosestRayResultCallback(from, to), skip_(skip) {}
    // Bullet stores the collision object in m_clientObject, so the ignored body is recognised by
    // address before the group and mask test.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (skip_ && proxy->m_clientObject == skip_) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound, Bullet passes the child's number in m_triangleIndex. Without shape info
        // -1 is stored, so no index of an earlier, farther hit remains.
        childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    const btCollisionObject* skip_;
    int childIndex = -1;
};

// Where the segment from..to (in the box's space) enters a box of half extents `half`:
// the fraction along it and the face's outward normal. False when it misses, or starts inside
// or on the surface (Bullet's own cast answers those).
bool EnterBox(const btVector3& from, const btVector3& to, const btVector3& half, btScalar& fraction,
              btVector3& normal) {
    const btVector3 d = to - from;
    // The segment is clipped against one pair of faces per axis; enter and exit bound the part
    // still inside all pairs looked at so far.
    btScalar enter = 0, exit = 1;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces, the segment never crosses them and the division below
        // would blow up, so only the start's place between them counts.
        if (std::fabs(d[i]) < SIMD_EPSILON) {
            if (from[i] < -half[i] || from[i] > half[i]) return false;
            continue;
        }
        // With half 1, a segment from -3 to 1 gives lo = 2 / 4 = 0.5 and hi = 4 / 4 = 1, entering
        // by the negative face. From 3 to -1 the values come out as 1 and 0.5, so they are swapped
        // and the face is the positive one.
        btScalar lo = (-half[i] - from[i]) / d[i], hi = (half[i] - from[i]) / d[i];
        btScalar face = -1;  // `lo` crosses the face on the negative side
        if (lo > hi) {
            std::swap(lo, hi);
            face = 1;
        }
        // The latest entry over the axes is the real one. The strict comparison leaves axis at -1
        // for a start on the surface, and on a tie the earlier axis keeps the normal.
        if (lo > enter) {
            enter = lo;
            axis = i;
            side = face;
        }
        exit = std::min(exit, hi);
        // One pair of faces is left before another is entered, so the segment passes the box by.
        if (enter > exit) return false;
    }
    if (axis < 0) return false;
    fraction = enter;
    normal.setZero();
    normal[axis] = side;
    return true;
}

// A ray through the broadphase, as btCollisionWorld::rayTest casts it, except that a plain
// box (ground slabs, walls, zones) is met exactly by its faces, which is also much cheaper
// than the general convex cast; other shapes go to Bullet's cast.
struct WorldRay : btBroadphaseRayCallback {
    WorldRay(const btVector3& from, const btVector3& to, ClosestHit& hit)
        : from_(from), to_(to), hit_(hit) {
        // The broadphase reads the inverse direction, signs and length set here to walk its tree,
        // so from and to must differ for the direction to exist.
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be nearer than a hit at the very start, so further objects are not tested.
        if (hit_.m_closestHitFraction == 0) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // The broadphase picks by bounds alone; filter groups and the ignored body are applied
        // here.
        if (!hit_.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            // Moving both ends into box space keeps fractions along the segment unchanged, so the
            // result compares directly with hits on other objects.
            const btTransform inverse = pose.inverse();
            btScalar fraction;
            btVector3 normal;
            if (EnterBox(inverse * from_, inverse * to_,
                         static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(),
                         fraction, normal)) {
                // addSingleResult overwrites the stored hit without comparing, so a farther box
                // has to be dropped here.
                if (fraction < hit_.m_closestHitFraction) {
                    btCollisionWorld::LocalRayResult r(object, nullptr, pose.getBasis() * normal,
                                                       fraction);
                    hit_.addSingleResult(r, true);
                }
                return true;
            }
        }
        // Also reached by a box that EnterBox turned down, since false may mean a start inside as
        // well as a miss.
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from_),
                                        btTransform(btQuaternion::getIdentity(), to_), object,
                                        shape, pose, hit_);
        return true;
    }
    btVector3 from_, to_;
    ClosestHit& hit_;
};

// Does for sweeps what ClosestHit does for rays: keeps the child index in step with the closest
// hit.
struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
    ClosestSweep(const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    int childIndex = -1;
};
}  // namespace

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit,
                           bool hitTriggers, const Rigidbody* ignore) {
    Impl& m = *impl_;
    const Vec3 dir = direction.Normalized();
    // Written as a negated comparison, the distance test also turns away NaN.
    if (!origin.IsFinite() || dir.SqrLength() == 0 || !(maxDistance > 0)) return false;
    if (m.anyDirty) m.Flush();
    // The cap makes an infinite distance usable. It must come before the end point is computed,
    // because the hit fraction is later scaled by the same value.
    maxDistance = std::min(maxDistance, 1e6f);
    const btVector3 from = B(origin), to = B(origin + dir * maxDistance);
    const BodyRec* skip = ignore ? m.BodyOf(*ignore) : nullptr;
    ClosestHit cb(from, to, skip && skip->inWorld ? skip->body.get() : nullptr);
    // Group -1 shares a bit with any nonzero mask, so the query's own mask decides; kSolid (1 | 2
    // | 4 = 7) leaves out both trigger groups.
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = hitTriggers ? -1 : kSolid;
    // The default sub-simplex cast is off by centimetres against large boxes (the ground).
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    WorldRay ray(from, to, cb);
    m.broadphase.rayTest(from, to, ray);
    if (!cb.hasHit()) return false;
    // The fraction is of the capped length: 0.25 of 40 gives a distance of 10.
    if (hit)
        m.FillHit(*hit, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                  cb.m_closestHitFraction * maxDistance, cb.m_collisionObject, cb.childIndex);
    return true;
}

// Sweeps against solid objects only, with no body to ignore. The distance reported is how far the
// sphere's centre travelled, while the point is where the surfaces meet.
bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                              RaycastHit* hit) {
    Impl& m = *impl_;
    const Vec3 dir = direction.Normalized();
    if (!origin.IsFinite() || dir.SqrLength() == 0 || !(maxDistance > 0) || !(radius > 0))
        return false;
    if (m.anyDirty) m.Flush();
    maxDistance = std::min(maxDistance, 1e6f);
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), B(origin));
    const btTransform to(btQuaternion::getIdentity(), B(origin + dir * maxDistance));
    ClosestSweep cb(from.getOrigin(), to.getOrigin());
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = kSolid;
    m.world->convexSweepTest(&sphere, from, to, cb);
    if (!cb.hasHit()) return false;
    if (hit)
        m.FillHit(*hit, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                  cb.m_closestHitFraction * maxDistance, cb.m_hitCollisionObject, cb.childIndex);
    return true;
}

}  // namespace hr
