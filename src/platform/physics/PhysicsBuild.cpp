// Building the physics world: shapes, colliders, bodies and joints from their components, and
// the components registering with the world.
#include "platform/physics/PhysicsWorldImpl.h"

namespace hr {

// Moves a collider between the owned lists of two bodies, where an owner of -1 means none. Both
// the old and the new body are marked, since each has a compound that must lose or gain the shape,
// and the collider is marked because an owned solid has no collision object of its own while a
// static one needs it. An unchanged owner returns at once and marks nothing, so callers that need
// a rebuild anyway must mark the collider themselves.
void PhysicsWorld::Impl::SetOwner(int slot, int owner) {
    ColliderRec& c = colliders[slot];
    if (c.owner == owner) return;
    if (c.owner >= 0) {
        std::vector<int>& list = bodies[c.owner].owned;
        if (auto it = std::find(list.begin(), list.end(), slot); it != list.end()) list.erase(it);
        if (bodies[c.owner].used) MarkBody(c.owner);
    }
    c.owner = owner;
    if (owner >= 0) {
        bodies[owner].owned.push_back(slot);
        MarkBody(owner);
    }
    MarkCollider(slot);
}

void PhysicsWorld::Impl::ResolveOwnersBelow(GameObject& object) {
    std::vector<Collider*> below;
    object.GetComponentsInChildren<Collider>(below, true);
    for (Collider* c : below) {
        const int slot = c->worldSlot_;
        // The slot number alone proves nothing: a collider may not be registered, or its number
        // may now belong to another. The record must be in use and point back at this very
        // component.
        if (slot < 0 || slot >= static_cast<int>(colliders.size()) || colliders[slot].ptr != c ||
            !colliders[slot].used)
            continue;
        SetOwner(slot, OwnerOf(*c));
    }
}

// Logs once per collider. The flag stays set through later rebuilds, so a collider that keeps
// failing does not fill the log; Changed clears it, and a new fault is then reported again.
void PhysicsWorld::Impl::Error(ColliderRec& r, const std::string& what) {
    if (r.reported) return;
    r.reported = true;
    Log::Error("Physics: collider '" + PathOf(*r.ptr) + "' " + what + "; it is left out");
}

// Fills r.shape from the component and returns false, after reporting, when the settings cannot
// make a shape. The old data is thrown away first and the checks come before a shape is made, so a
// failure leaves the shape pointer null, which is what BuildBody tests to skip the collider.
bool PhysicsWorld::Impl::BuildShape(ColliderRec& r) {
    Collider& c = *r.ptr;
    ShapeData& s = r.shape;
    s = ShapeData{};
    const Vec3 center = c.center();
    if (!center.IsFinite()) {
        Error(r, "has a centre that is not a finite number");
        return false;
    }
    s.offset.setOrigin(B(center));
    // The finite test is needed beside the comparison, because a NaN is not less than or equal to
    // zero and would pass it.
    auto bad = [](float v) { return !Finite(v) || v <= 0; };
    switch (c.shape()) {
        case ColliderShape::Box: {
            const Vec3 size = static_cast<BoxCollider&>(c).size();
            if (bad(size.x) || bad(size.y) || bad(size.z)) {
                Error(r, "has a zero or negative size");
                return false;
            }
            // Bullet takes half extents, while the volume uses the full size: a box of 2 x 4 x 6
            // gives half extents 1, 2, 3 and a volume of 48. The volume later weighs the collider
            // in the body's centre of mass.
            s.shape = std::make_unique<btBoxShape>(B(size * 0.5f));
            s.volume = size.x * size.y * size.z;
            break;
        }
        case ColliderShape::Sphere: {
            const float radius = static_cast<SphereCollider&>(c).radius();
            if (bad(radius)) {
                Error(r, "has a zero or negative size");
                return false;
            }
            s.shape = std::make_unique<btSphereShape>(radius);
            s.volume = 4.0f / 3.0f * kPi * radius * radius * radius;
            break;
        }
        case ColliderShape::Capsule:
        case ColliderShape::Cylinder: {
            // Both shapes are read through CapsuleCollider, so the component behind a Cylinder
            // must derive from it too.
            auto& cap = static_cast<CapsuleCollider&>(c);
            const float radius = cap.radius(), height = cap.height();
            if (bad(radius) || bad(height)) {
                Error(r, "has a zero or negative size");
                return false;
            }
            const int axis = std::clamp(cap.direction(), 0, 2);
            if (c.shape() == ColliderShape::Capsule) {
                // The height covers the whole capsule, round ends included, while Bullet wants the
                // distance between the centres of the two end spheres. Height 2 and radius 0.5
                // give 1. A height below twice the radius gives 0, which is a plain sphere.
                const float mid = std::max(height - 2 * radius, 0.0f);
                if (axis == 0) s.shape = std::make_unique<btCapsuleShapeX>(radius, mid);
                if (axis == 1) s.shape = std::make_unique<btCapsuleShape>(radius, mid);
                if (axis == 2) s.shape = std::make_unique<btCapsuleShapeZ>(radius, mid);
                // A cylinder of length mid plus the two half spheres, with the common factor taken
                // out. Radius 0.5 and mid 1 give pi * 0.25 * (1 + 0.667), about 1.31.
                s.volume = kPi * radius * radius * (mid + 4.0f / 3.0f * radius);
            } else {
                // Half the height goes on the chosen axis and the radius on the other two,
                // matching the Bullet class that is picked for that axis.
                const float h = height * 0.5f;
                if (axis == 0)
                    s.shape = std::make_unique<btCylinderShapeX>(btVector3(h, radius, radius));
                if (axis == 1)
                    s.shape = std::make_unique<btCylinderShape>(btVector3(radius, h, radius));
                if (axis == 2)
                    s.shape = std::make_unique<btCylinderShapeZ>(btVector3(radius, radius, h));
                s.volume = kPi * radius * radius * height;
            }
            break;
        }
        case ColliderShape::Mesh: {
            auto& m = static_cast<MeshCollider&>(c);
            const auto& verts = m.vertices();
            const auto& tris = m.triangles();
            if (tris.empty() || tris.size() % 3 != 0) {
                Error(r, "has no triangles");
                return false;
            }
            // Bullet follows these indices without checking them, so one outside the vertex list
            // would read foreign memory.
            for (int i : tris)
                if (i < 0 || i >= static_cast<int>(verts.size())) {
                    Error(r, "has a triangle index outside its vertices");
                    return false;
                }
            for (const Vec3& v : verts)
                if (!v.IsFinite()) {
                    Error(r, "has a vertex that is not a finite number");
                    return false;
                }
            // Bullet's vertex array keeps pointers and copies nothing. The vertices and indices
            // are therefore copied into the ShapeData, which must live as long as the shape, and
            // the vectors must not grow once their addresses are handed over below.
            for (const Vec3& v : verts) {
                s.floats.push_back(v.x);
                s.floats.push_back(v.y);
                s.floats.push_back(v.z);
            }
            s.ints = tris;
            btIndexedMesh part;
            part.m_numTriangles = static_cast<int>(tris.size() / 3);
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(s.ints.data());
            part.m_triangleIndexStride = 3 * sizeof(int);
            part.m_numVertices = static_cast<int>(verts.size());
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(s.floats.data());
            // The stride is the size of three packed scalars, so the elements of floats must have
            // the same type as btScalar.
            part.m_vertexStride = 3 * sizeof(btScalar);
            s.mesh = std::make_unique<btTriangleIndexVertexArray>();
            s.mesh->addIndexedMesh(part, PHY_INTEGER);
            s.shape = std::make_unique<btBvhTriangleMeshShape>(s.mesh.get(), true);
            break;
        }
        case ColliderShape::HeightField: {
            auto& h = static_cast<HeightFieldCollider&>(c);
            // At least two samples are needed each way to form one cell. The cast to size_t comes
            // before the product so that large counts are not multiplied as int.
            const int cols = h.columns(), rows = h.rows();
            if (cols < 2 || rows < 2 || bad(h.cellSize()) ||
                h.heights().size() != static_cast<size_t>(cols) * rows) {
                Error(r, "has a height field of the wrong size");
                return false;
            }
            // The lowest and highest samples are needed twice: Bullet builds the bounds of the
            // field from them, and the offset below uses their middle to undo its centring.
            float lo = h.heights()[0], hi = lo;
            for (float v : h.heights()) {
                if (!Finite(v)) {
                    Error(r, "has a height that is not a finite number");
                    return false;
                }
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            // The terrain shape reads the heights through a raw pointer, so it is given this copy
            // and not the component's own array.
            s.floats.assign(h.heights().begin(), h.heights().end());
            auto shape = std::make_unique<btHeightfieldTerrainShape>(
                cols, rows, s.floats.data(), 1.0f, lo, hi, 1, PHY_FLOAT, false);
            // The samples lie one unit apart by default. Scaling x and z by the cell size spreads
            // them, and y stays at 1 because the heights are already in world units.
            shape->setLocalScaling(btVector3(h.cellSize(), 1, h.cellSize()));
            // Bullet centres the field on its bounds; ours starts at the object's origin.
            s.offset.setOrigin(B(center) + btVector3((cols - 1) * h.cellSize() * 0.5f,
                                                     (lo + hi) * 0.5f,
                                                     (rows - 1) * h.cellSize() * 0.5f));
            s.shape = std::move(shape);
            break;
        }
    }
    return true;
}

// The pose of the collider with its shape offset applied: in world space when bodyObject is null,
// else relative to the body object's origin. That origin is not the centre of mass, which
// BuildBody subtracts afterwards. For an unrotated body at x = 5 and a collider at x = 6 with no
// offset, the result is x = 1.
btTransform PhysicsWorld::Impl::ColliderPose(const ColliderRec& r,
                                             const GameObject* bodyObject) const {
    const Transform& t = r.ptr->gameObject().transform;
    Vec3 p = t.position();
    Quat q = t.rotation();
    if (bodyObject) {
        const Quat inv = bodyObject->transform.rotation().Inverse();
        p = inv * (p - bodyObject->transform.position());
        q = inv * q;
    }
    return btTransform(B(q), B(p)) * r.shape.offset;
}

// Gives the slot of the rigid body found from the collider's object upwards, or -1 if there is
// none or it is not registered. A body registered later collects its colliders through
// ResolveOwnersBelow.
int PhysicsWorld::Impl::OwnerOf(Collider& c) {
    Rigidbody* b = FindRigidbodyInParents(c.gameObject());
    if (!b) return -1;
    BodyRec* r = BodyOf(*b);
    return r ? b->worldSlot_ : -1;
}

// Reparenting can change which body a collider belongs to and how deep a body lies, so a new
// hierarchy version resolves each used collider again and asks for a full rebuild of the write
// order. With the version unchanged this costs one comparison.
void PhysicsWorld::Impl::ResolveOwners() {
    if (seenHierarchy == runtime.HierarchyVersion()) return;
    seenHierarchy = runtime.HierarchyVersion();
    orderDirty = true;
    for (int i = 0; i < static_cast<int>(colliders.size()); ++i)
        if (colliders[i].used) SetOwner(i, OwnerOf(*colliders[i].ptr));
}

// The world holds a raw pointer to the object, so it must be taken out of the world before it is
// freed.
void PhysicsWorld::Impl::DropObject(ColliderRec& c) {
    if (c.object) {
        world->removeCollisionObject(c.object.get());
        c.object.reset();
    }
}

// Makes the shape again and then takes one of two paths. A solid with an owner stops there, as its
// shape goes into the body's compound in BuildBody; a static solid or a trigger gets a collision
// object of its own in the world. The old object is dropped first because it points at the shape
// that BuildShape replaces.
void PhysicsWorld::Impl::BuildCollider(int slot) {
    ColliderRec& c = colliders[slot];
    c.dirty = false;
    c.trigger = c.ptr->isTrigger();
    DropObject(c);
    c.seenChange = ~0ull;
    const bool ok = BuildShape(c);
    // Done before the result is looked at: even when the new shape failed, the body's compound
    // still lists the old one and has to be built without it.
    if (c.owner >= 0) MarkBody(c.owner);
    if (!ok) return;
    if (c.owner >= 0 && !c.ptr->isTrigger()) {
        if (c.ptr->shape() == ColliderShape::Mesh || c.ptr->shape() == ColliderShape::HeightField) {
            Error(c, "is a mesh or height field on a moving body (only static ones work)");
            // Emptying the data makes BuildBody pass over this collider, so the body keeps its
            // other parts.
            c.shape = ShapeData{};
        }
        return;  // part of the body's compound
    }
    const bool moving = c.owner >= 0;
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.shape.get());
    c.object->setFriction(c.ptr->friction());
    c.object->setRestitution(c.ptr->bounciness());
    int group = kStatic, mask = kMaskStatic;
    if (c.ptr->isTrigger()) {
        c.object->setCollisionFlags(c.object->getCollisionFlags() |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Bullet skips a pair in which both objects are inactive. A trigger that never goes to
        // sleep is still tested against a sleeping body.
        c.object->setActivationState(DISABLE_DEACTIVATION);
        group = moving ? kMovingTrigger : kStaticTrigger;
        mask = moving ? kMaskMovingTrigger : kMaskStaticTrigger;
    }
    // The generation goes in beside the slot because slots are used again; a lookup with both can
    // tell this collider from a later one in the same place.
    Tag(*c.object, kKindCollider, slot, c.gen);
    const btTransform pose = ColliderPose(c, nullptr);
    if (!V(pose.getOrigin()).IsFinite()) {
        Error(c, "has a position that is not a finite number");
        // The object has not been added to the world yet, so it can simply be freed.
        c.object.reset();
        return;
    }
    c.object->setWorldTransform(pose);
    c.seenChange = c.ptr->gameObject().transform.changeCount();
    world->addCollisionObject(c.object.get(), group, mask);
    // A static solid is never the active side of a pair; its bounds change only when
    // code moves it.
    if (!c.ptr->isTrigger()) c.object->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::Impl::GroupOf(const Rigidbody& rb, int& group, int& mask) {
    group = rb.isKinematic() ? kKinematic : kDynamic;
    mask = rb.isKinematic() ? kMaskKinematic : kMaskDynamic;
}

// Puts the body into the world afresh: it leaves the world, its compound, centre of mass and mass
// are worked out from the owned colliders, and it is added again. The shapes of those colliders
// must be built already, which is why Flush handles colliders first.
void PhysicsWorld::Impl::BuildBody(int slot) {
    BodyRec& b = bodies[slot];
    Rigidbody& rb = *b.ptr;
    b.dirty = false;
    Vec3 v = rb.pendingVelocity_, w = rb.pendingAngular_;
    // A rebuild in the middle of motion must not stop the body, so the live velocities are read
    // before it is removed. A body that is not in the world takes the pending ones from the
    // component.
    if (b.inWorld) {
        v = V(b.body->getLinearVelocity());
        w = V(b.body->getAngularVelocity());
        world->removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    GameObject& obj = rb.gameObject();
    const Vec3 pos = obj.transform.position();
    const Quat rot = obj.transform.rotation();
    if (!pos.IsFinite() || !rot.IsFinite()) {
        if (!b.reported)
            Log::Error("Physics: body '" + obj.Path() +
                       "' has a position that is not a finite number; it is left out");
        b.reported = true;
        retryBodies.push_back(slot);  // looked at again once the transform is fixed
        return;
    }
    // The compound of the solid colliders this body owns.
    b.children.clear();
    b.compound = std::make_unique<btCompoundShape>(false);
    Vec3 weighted;
    float volume = 0;
    std::vector<std::pair<int, btTransform>> parts;
    // SetOwner appends, so the list order depends on the history of changes. Sorting makes the
    // child numbers and the floating-point sums below independent of it.
    std::sort(b.owned.begin(), b.owned.end());  // the compound's children in slot order
    for (int i : b.owned) {
        ColliderRec& c = colliders[i];
        // Triggers have their own collision object, and a collider that failed to build has no
        // shape, so neither adds to the compound or to the mass centre.
        if (!c.used || c.ptr->isTrigger() || !c.shape.shape) continue;
        const btTransform pose = ColliderPose(c, &obj);
        parts.push_back({i, pose});
        // The small floor keeps the total above zero, so that the division below is defined even
        // if a volume rounds down to nothing.
        const float vol = std::max(c.shape.volume, 1e-6f);
        weighted += V(pose.getOrigin()) * vol;
        volume += vol;
    }
    // A centre set by hand wins. Otherwise it is the average of the part positions weighted by
    // volume: volumes 1 at x = 0 and 3 at x = 4 give 12 / 4 = 3. A body without parts uses its own
    // origin.
    b.com = rb.customCenter_ ? rb.center_ : (volume > 0 ? weighted / volume : Vec3{});
    for (auto& [i, pose] : parts) {
        btTransform local = pose;
        // Bullet takes the origin of a body as its centre of mass, so the parts are shifted the
        // other way. With the centre at x = 3, the parts at 0 and 4 move to -3 and 1.
        local.setOrigin(local.getOrigin() - B(b.com));
        // The two numbers mirror each other: childIndex is the collider's place in the compound,
        // and children gives the collider slot for that place. Both must follow the order of the
        // addChildShape calls.
        colliders[i].childIndex = static_cast<int>(b.children.size());
        b.children.push_back(i);
        b.compound->addChildShape(local, colliders[i].shape.shape.get());
    }
    btCollisionShape* shape = b.compound.get();
    if (parts.empty()) {
        // A body without solid colliders still needs a shape for Bullet to hold, and this one
        // touches nothing.
        b.empty = std::make_unique<btEmptyShape>();
        shape = b.empty.get();
    }
    // Zero mass is how Bullet marks a body that forces and impulses do not move.
    const float mass = rb.isKinematic() ? 0.0f : rb.mass();
    btVector3 inertia(0, 0, 0);
    // Without parts there is no extent to take an inertia from, so a tenth of the mass is used on
    // each axis: mass 2 gives 0.2. For zero mass the inertia stays zero.
    if (mass > 0) {
        if (parts.empty())
            inertia = btVector3(1, 1, 1) * (0.1f * mass);
        else
            b.compound->calculateLocalInertia(mass, inertia);
    }
    // The body is placed by its centre of mass and not by the object's origin. An unrotated object
    // at x = 10 with its centre at 3 puts the body at 13.
    const btTransform start(B(rot), B(pos + rot * b.com));
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = start;
        b.body = std::make_unique<btRigidBody>(info);
    } else {
        // The btRigidBody itself is kept through rebuilds and only refitted. Until this call it
        // still points at the old compound, which is harmless as it is out of the world.
        b.body->setCollisionShape(shape);
        b.body->setMassProps(mass, inertia);
        b.body->updateInertiaTensor();
        b.body->setWorldTransform(start);
        // Bullet finds a kinematic body's velocity from the difference between this transform and
        // the world one, so a stale value would turn a jump into speed.
        b.body->setInterpolationWorldTransform(start);
    }
    Tag(*b.body, kKindBody, slot, b.gen);
    // This must come before the body is added: addRigidBody gives the world's gravity to a dynamic
    // body unless the flag against it is already set.
    ApplyProps(b);
    int group, mask;
    GroupOf(rb, group, mask);
    world->addRigidBody(b.body.get(), group, mask);
    b.inWorld = true;
    if (!rb.isKinematic()) {
        b.body->setLinearVelocity(B(v));
        b.body->setAngularVelocity(B(w));
    }
    b.body->activate(true);
    b.seenChange = obj.transform.changeCount();
    // Joints hold frames in the body's space: they are built again.
    for (auto& j : joints)
        if (j.used && (j.bodyA == slot || j.bodyB == slot)) j.dirty = true;
}

// Copies the component's settings to the Bullet body. It reads b.children for the friction, so the
// compound must be complete by then.
void PhysicsWorld::Impl::ApplyProps(BodyRec& b) {
    Rigidbody& rb = *b.ptr;
    const double dt = lastStep > 0 ? lastStep : 1.0 / 60.0;
    // drag d removes d·dt of the velocity per step; Bullet's damping is per second.
    auto damping = [dt](float d) {
        // With drag 2 and a step of 0.02, keep is 0.96 and the damping is 1 - 0.96^50, about 0.87;
        // Bullet raises the remainder to the power of the step and gets 0.96 back. The clamp makes
        // a very large drag stop the body in one step instead of reversing it.
        const double keep = std::clamp(1.0 - d * dt, 0.0, 1.0);
        return static_cast<btScalar>(1.0 - std::pow(keep, 1.0 / dt));
    };
    b.body->setDamping(damping(rb.drag()), damping(rb.angularDrag()));
    int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (rb.isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    b.body->setFlags(rb.useGravity() ? 0 : BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(rb.useGravity() ? world->getGravity() : btVector3(0, 0, 0));
    // The forced call is needed because the plain setter refuses to leave DISABLE_DEACTIVATION, so
    // a body that was kinematic could not sleep again.
    b.body->forceActivationState(rb.isKinematic() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b.body->setSleepingThresholds(0.15f, 0.15f);
    // A Bullet body has a single friction value, so the last child in compound order decides it,
    // and 0.6 stands when there are no children.
    float friction = 0.6f;
    for (int i : b.children)
        friction = colliders[i].ptr->friction();
    b.body->setFriction(friction);
}

btMatrix3x3 PhysicsWorld::Impl::JointBasis(const ConfigurableJoint& j) {
    Vec3 x = j.axis.Normalized();
    if (x.SqrLength() == 0) x = Vec3::Right();
    // Taking away the part of the secondary axis that lies along x leaves a direction at right
    // angles to it. With x = (1, 0, 0), a secondary axis of (1, 1, 0) becomes (0, 1, 0).
    Vec3 y = (j.secondaryAxis - x * Dot(j.secondaryAxis, x)).Normalized();
    if (y.SqrLength() == 0) y = Cross(x, Vec3::Forward()).Normalized();
    const Vec3 z = Cross(x, y);
    // The constructor takes its values row by row, so this order puts the three axes into the
    // columns, and the matrix turns joint space into body space.
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

// A snapshot of the joint's settings that Flush compares with the one taken at the last build. A
// setting that BuildJoint reads but that is left out here would not be noticed when it changes
// alone.
JointConfig PhysicsWorld::Impl::ConfigOf(const ConfigurableJoint& j) {
    JointConfig c;
    c.connected = j.connectedBody.Get();
    c.anchor = j.anchor;
    c.connectedAnchor = j.connectedAnchor;
    c.axis = j.axis;
    c.secondaryAxis = j.secondaryAxis;
    c.autoConfigure = j.autoConfigureConnectedAnchor;
    c.motions[0] = j.xMotion;
    c.motions[1] = j.yMotion;
    c.motions[2] = j.zMotion;
    c.motions[3] = j.angularXMotion;
    c.motions[4] = j.angularYMotion;
    c.motions[5] = j.angularZMotion;
    c.limits[0] = j.linearLimit;
    c.limits[1] = j.lowAngularXLimit;
    c.limits[2] = j.highAngularXLimit;
    c.limits[3] = j.angularYLimit;
    c.limits[4] = j.angularZLimit;
    c.enableCollision = j.enableCollision;
    return c;
}

void PhysicsWorld::Impl::DropJoint(JointRec& j) {
    if (j.constraint) world->removeConstraint(j.constraint.get());
    j.constraint.reset();
    // Clearing the slots keeps BuildBody and Remove from matching this joint with bodies it no
    // longer holds.
    j.bodyA = j.bodyB = -1;
}

// Replaces the joint's constraint with one made from its present settings. Both bodies must be in
// the world with their centres of mass known, so it runs after the bodies in Flush. On failure the
// joint is left without a constraint.
void PhysicsWorld::Impl::BuildJoint(JointRec& j) {
    j.dirty = false;
    DropJoint(j);
    ConfigurableJoint& cj = *j.ptr;
    // Taken before the checks, so a joint that fails is not tried again at each flush, but when
    // its settings change or something else marks it.
    j.built = ConfigOf(cj);
    Rigidbody* own = cj.GetComponent<Rigidbody>();
    BodyRec* a = own ? BodyOf(*own) : nullptr;
    auto fail = [&](const std::string& why) {
        if (!j.reported) Log::Error("Physics: joint '" + PathOf(cj) + "' " + why);
        j.reported = true;
    };
    if (!a || !a->inWorld) {
        fail("has no rigid body on its object; it holds nothing");
        return;
    }
    Rigidbody* other = cj.connectedBody.Get();
    // No connected body normally means a joint to the world. If the joint was built with one
    // before, the null means that body is gone, and the joint must not quietly become fixed to the
    // world.
    if (!other && j.hadConnected) {
        fail("lost its connected body; it holds nothing");
        return;
    }
    BodyRec* b = other ? BodyOf(*other) : nullptr;
    if (other && (!b || !b->inWorld)) {
        fail("has a connected body that is not in the world; it holds nothing");
        return;
    }
    if (other == own) {
        fail("is connected to its own body; it holds nothing");
        return;
    }
    j.reported = false;
    j.hadConnected = other != nullptr;
    const Transform& ta = own->gameObject().transform;
    const btMatrix3x3 basis = JointBasis(cj);
    // The anchor is given from the object's origin, while Bullet measures from the centre of mass,
    // hence the subtraction.
    const btTransform frameA(basis, B(cj.anchor - a->com));
    // The joint's axes in world space as the object stands now. Expressed in the connected body's
    // space below, they make the present relative rotation the zero of the angular limits.
    const Quat worldFrame = ta.rotation() * Q([&] {
                                btQuaternion q;
                                basis.getRotation(q);
                                return q;
                            }());
    const Vec3 anchorWorld = ta.TransformPoint(cj.anchor);
    btTransform frameB;
    if (b) {
        const Transform& tb = other->gameObject().transform;
        const Vec3 connected = cj.autoConfigureConnectedAnchor
                                   ? tb.InverseTransformPoint(anchorWorld)
                                   : cj.connectedAnchor;
        cj.builtConnectedAnchor_ = connected;
        frameB = btTransform(B(tb.rotation().Inverse() * worldFrame), B(connected - b->com));
    } else {
        const Vec3 connected = cj.autoConfigureConnectedAnchor ? anchorWorld : cj.connectedAnchor;
        cj.builtConnectedAnchor_ = connected;
        frameB = btTransform(B(worldFrame), B(connected));
    }
    if (b)
        j.constraint =
            std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, *b->body, frameA, frameB);
    else
        j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, frameA);
    if (!b) j.constraint->setFrames(frameA, frameB);
    auto limit = [&](ConfigurableJointMotion m, float lo, float hi, btScalar& outLo,
                     btScalar& outHi) {
        if (m == ConfigurableJointMotion::Locked) outLo = outHi = 0;
        if (m == ConfigurableJointMotion::Limited) outLo = lo, outHi = hi;
        // Bullet reads a lower limit above the upper one as no limit at all, and equal limits as a
        // locked axis.
        if (m == ConfigurableJointMotion::Free) outLo = 1, outHi = -1;
    };
    btVector3 linLo, linHi, angLo, angHi;
    // A negative limit counts as 0. Left at -1 it would give the range 1 to -1, which Bullet takes
    // as free.
    const float l = std::max(cj.linearLimit, 0.0f);
    for (int i = 0; i < 3; ++i)
        limit(j.built.motions[i], -l, l, linLo[i], linHi[i]);
    // The limits are in degrees and Bullet wants radians. The x axis has separate low and high
    // ends; y and z use one value both ways, so 45 gives about -0.785 to 0.785.
    limit(cj.angularXMotion, cj.lowAngularXLimit * kDegToRad, cj.highAngularXLimit * kDegToRad,
          angLo[0], angHi[0]);
    limit(cj.angularYMotion, -cj.angularYLimit * kDegToRad, cj.angularYLimit * kDegToRad, angLo[1],
          angHi[1]);
    limit(cj.angularZMotion, -cj.angularZLimit * kDegToRad, cj.angularZLimit * kDegToRad, angLo[2],
          angHi[2]);
    j.constraint->setLinearLowerLimit(linLo);
    j.constraint->setLinearUpperLimit(linHi);
    j.constraint->setAngularLowerLimit(angLo);
    j.constraint->setAngularUpperLimit(angHi);
    for (int axis = 0; axis < 6; ++axis) {
        j.constraint->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
        j.constraint->setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, axis);
    }
    // The second argument turns collisions between the linked bodies off, so the setting is passed
    // inverted.
    world->addConstraint(j.constraint.get(), !cj.enableCollision);
    // BuildBody and Remove find the joints of a body through these slots, so they are recorded
    // once the constraint exists.
    j.bodyA = own->worldSlot_;
    j.bodyB = other ? other->worldSlot_ : -1;
    // A sleeping body would not react to the new constraint until something else woke it.
    a->body->activate(true);
    if (b) b->body->activate(true);
}

// Brings the world up to date with the components. The order matters: owners decide whether a
// collider is static or part of a body, compounds need finished shapes, and joints need the
// bodies' centres of mass. Each stage may mark work for the next, as when BuildCollider marks its
// owner.
void PhysicsWorld::Impl::Flush() {
    ResolveOwners();
    if (!anyDirty) {
        // Joints are scene settings: changed fields show only by comparison.
        for (auto& j : joints)
            if (j.used && !(ConfigOf(*j.ptr) == j.built)) j.dirty = true;
    } else {
        for (auto& j : joints)
            if (j.used) j.dirty = true;
    }
    // In slot order, as the builds always went.
    for (int i : Drain(dirtyColliders))
        if (colliders[i].used && colliders[i].dirty) BuildCollider(i);
    for (int i : Drain(dirtyBodies))
        if (bodies[i].used && bodies[i].dirty) BuildBody(i);
    for (auto& j : joints)
        if (j.used && j.dirty) BuildJoint(j);
    retired.clear();
    // A body waiting for a finite pose is looked at again at the next flush.
    for (int i : retryBodies)
        MarkBody(i);
    retryBodies.clear();
    anyDirty = !dirtyBodies.empty();
    UpdateWriteOrder();
}

// Counts the ancestors of the body's object: 0 for a root, 2 for a grandchild.
void PhysicsWorld::Impl::TakeDepth(int slot) {
    int depth = 0;
    for (GameObject* o = bodies[slot].ptr->gameObject().parent(); o; o = o->parent())
        ++depth;
    bodies[slot].depth = depth;
}

// Keeps writeOrder sorted by WritesBefore with as little work as it can: a full sort after a
// hierarchy change, otherwise removed bodies are taken out and new ones merged in.
void PhysicsWorld::Impl::UpdateWriteOrder() {
    if (orderDirty) {
        // The hierarchy changed: every depth is taken again.
        writeOrder.clear();
        joinOrder.clear();
        for (int i = 0; i < static_cast<int>(bodies.size()); ++i) {
            if (!bodies[i].used) continue;
            TakeDepth(i);
            bodies[i].inOrder = true;
            writeOrder.push_back(i);
        }
        std::sort(writeOrder.begin(), writeOrder.end(),
                  [&](int x, int y) { return WritesBefore(x, y); });
        orderDirty = orderHoles = false;
        return;
    }
    if (orderHoles) {
        // A slot taken again since holds a new body, which joins below.
        std::erase_if(writeOrder, [&](int i) { return !bodies[i].inOrder; });
        orderHoles = false;
    }
    if (joinOrder.empty()) return;
    // New bodies are merged in; the others keep their places.
    std::vector<int> joining = Drain(joinOrder);
    // A body may have been removed again before this flush, or may already have its place.
    std::erase_if(joining, [&](int i) { return !bodies[i].used || bodies[i].inOrder; });
    for (int i : joining) {
        TakeDepth(i);
        bodies[i].inOrder = true;
    }
    std::sort(joining.begin(), joining.end(), [&](int x, int y) { return WritesBefore(x, y); });
    std::vector<int> merged;
    merged.reserve(writeOrder.size() + joining.size());
    std::merge(writeOrder.begin(), writeOrder.end(), joining.begin(), joining.end(),
               std::back_inserter(merged), [&](int x, int y) { return WritesBefore(x, y); });
    writeOrder.swap(merged);
}

// --- registration ---------------------------------------------------------------------------

void PhysicsWorld::Add(Collider& c) {
    Impl& m = *impl_;
    const int slot = m.Acquire(m.colliders, m.freeColliders, c);
    c.worldSlot_ = slot;
    // Marked here because SetOwner does nothing when the owner stays the same, and a collider
    // without a body would then not be built.
    m.MarkCollider(slot);
    m.SetOwner(slot, m.OwnerOf(c));
}

void PhysicsWorld::Remove(Collider& c) {
    Impl& m = *impl_;
    const int slot = c.worldSlot_;
    if (slot < 0 || slot >= static_cast<int>(m.colliders.size()) || m.colliders[slot].ptr != &c)
        return;
    ColliderRec& r = m.colliders[slot];
    // The touches are forgotten first, while the record still has the handle that the exit notices
    // need.
    m.ForgetTouches(slot);
    m.DropObject(r);
    m.SetOwner(slot, -1);
    // The body's compound points at the shape until the next flush rebuilds it.
    m.retired.push_back(std::move(r.shape));
    // The generation outlives the reset, since touches and tags name a collider by slot and
    // generation together.
    const std::uint32_t gen = r.gen;
    r = ColliderRec{};
    r.gen = gen;
    c.worldSlot_ = -1;
    m.freeColliders.push_back(slot);
    m.anyDirty = true;
}

void PhysicsWorld::Changed(Collider& c) {
    Impl& m = *impl_;
    if (c.worldSlot_ < 0 || m.colliders[c.worldSlot_].ptr != &c) return;
    ColliderRec& r = m.colliders[c.worldSlot_];
    m.MarkCollider(c.worldSlot_);
    r.reported = false;
    if (r.owner >= 0) m.MarkBody(r.owner);
    m.anyDirty = true;
}

void PhysicsWorld::Add(Rigidbody& b) {
    Impl& m = *impl_;
    // The slot must be set before ResolveOwnersBelow runs, because OwnerOf returns it for the
    // colliders that now belong to this body.
    b.worldSlot_ = m.Acquire(m.bodies, m.freeBodies, b);
    m.MarkBody(b.worldSlot_);
    m.joinOrder.push_back(b.worldSlot_);
    m.ResolveOwnersBelow(b.gameObject());  // colliders below may change hands
}

void PhysicsWorld::Remove(Rigidbody& b) {
    Impl& m = *impl_;
    BodyRec* r = m.BodyOf(b);
    if (!r) return;
    const int slot = b.worldSlot_;
    // Constraints refer to the btRigidBody, so they go before it is freed. The joints stay marked,
    // and the next flush reports what they have lost.
    for (auto& j : m.joints)
        if (j.used && (j.bodyA == slot || j.bodyB == slot)) {
            m.DropJoint(j);
            j.dirty = true;
        }
    if (r->inWorld) m.world->removeRigidBody(r->body.get());
    r->inWorld = false;
    b.pendingVelocity_ = r->body ? V(r->body->getLinearVelocity()) : Vec3{};
    const std::uint32_t gen = r->gen;
    // Taken out before the record is reset, as the loop at the end still needs the list.
    const std::vector<int> owned = std::move(r->owned);
    *r = BodyRec{};
    r->gen = gen;
    b.worldSlot_ = -1;
    m.freeBodies.push_back(slot);
    m.orderHoles = true;
    // Its colliders become static or join a body above.
    for (int c : owned) {
        // Cleared by hand, since the old owner's record is already reset and SetOwner should not
        // look for the collider there.
        m.colliders[c].owner = -1;
        m.SetOwner(c, m.OwnerOf(*m.colliders[c].ptr));
        // If no other body takes the collider, SetOwner sees -1 twice and marks nothing, yet the
        // collider now needs a static object of its own.
        m.MarkCollider(c);
    }
    m.anyDirty = true;
}

void PhysicsWorld::Changed(Rigidbody& b) {
    if (impl_->BodyOf(b)) {
        impl_->MarkBody(b.worldSlot_);
        impl_->anyDirty = true;
    }
}

// Takes the first unused record, else adds one. Nothing is built here: anyDirty makes the next
// Flush mark each used joint, the new one included.
void PhysicsWorld::Add(ConfigurableJoint& j) {
    Impl& m = *impl_;
    for (auto& r : m.joints)
        if (!r.used) {
            r = JointRec{};
            r.used = true;
            r.ptr = &j;
            r.handle = &j;
            j.worldSlot_ = static_cast<int>(&r - m.joints.data());
            m.anyDirty = true;
            return;
        }
    JointRec r;
    r.used = true;
    r.ptr = &j;
    r.handle = &j;
    j.worldSlot_ = static_cast<int>(m.joints.size());
    m.joints.push_back(std::move(r));
    m.anyDirty = true;
}

void PhysicsWorld::Remove(ConfigurableJoint& j) {
    Impl& m = *impl_;
    if (j.worldSlot_ < 0 || j.worldSlot_ >= static_cast<int>(m.joints.size())) return;
    JointRec& r = m.joints[j.worldSlot_];
    // The slot may hold another joint by now, which must not be dropped in this one's place.
    if (r.ptr != &j) return;
    m.DropJoint(r);
    r = JointRec{};
    j.worldSlot_ = -1;
}

}  // namespace hr
