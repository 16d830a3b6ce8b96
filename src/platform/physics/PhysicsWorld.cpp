// The physics world on Bullet.
//
// Sections: records and ids · shapes · building bodies, colliders and joints · the step
// (sync in, Bullet, write back, touches) · contact delivery · queries · hash.
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace hr {

// Calls the contact notices of components (a friend of Component).
class ContactDispatch {
  public:
    static void TriggerEnter(Component& c, Collider& other) { c.OnTriggerEnter(other); }
    static void TriggerExit(Component& c, Collider& other) { c.OnTriggerExit(other); }
    static void CollisionEnter(Component& c, Collision& col) { c.OnCollisionEnter(col); }
    static void CollisionExit(Component& c, Collision& col) { c.OnCollisionExit(col); }
};

namespace {

// Collision filter groups: who is tested against whom.
constexpr int kDynamic = 1;
constexpr int kStatic = 2;
constexpr int kKinematic = 4;
constexpr int kMovingTrigger = 16;
constexpr int kStaticTrigger = 32;
constexpr int kMaskDynamic = -1;
constexpr int kMaskStatic = kDynamic;
constexpr int kMaskKinematic = kDynamic | kMovingTrigger | kStaticTrigger;
constexpr int kMaskMovingTrigger = kDynamic | kKinematic | kMovingTrigger | kStaticTrigger;
constexpr int kMaskStaticTrigger = kDynamic | kKinematic | kMovingTrigger;
constexpr int kSolid = kDynamic | kStatic | kKinematic;

// What a Bullet object's user index names.
constexpr int kKindBody = 1;
constexpr int kKindCollider = 2;

btVector3 B(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion B(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Vec3 V(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quat Q(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
bool Finite(float f) {
    return std::isfinite(f);
}

struct ShapeData {
    // Meshes and height fields keep their data beside the shape (which goes first).
    std::vector<btScalar> floats;
    std::vector<int> ints;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::unique_ptr<btCollisionShape> shape;
    btTransform offset = btTransform::getIdentity();  // shape placement in collider space
    float volume = 0;
};

struct ColliderRec {
    Collider* ptr = nullptr;
    Handle<Collider> handle;
    std::uint32_t gen = 0;
    std::uint64_t serial = 0;
    bool used = false;
    bool dirty = false;     // waits in the world's queue of colliders to build
    bool reported = false;  // an error line for this collider was written
    bool trigger = false;   // as the collider was when last built
    int owner = -1;         // body slot, -1 when static
    int childIndex = -1;    // index in the owner's compound
    ShapeData shape;
    std::unique_ptr<btCollisionObject> object;  // statics and triggers have their own
    std::uint64_t seenChange = ~0ull;
};

struct BodyRec {
    Rigidbody* ptr = nullptr;
    Handle<Rigidbody> handle;
    std::uint32_t gen = 0;
    std::uint64_t serial = 0;
    bool used = false;
    bool dirty = false;  // waits in the world's queue of bodies to build
    bool reported = false;
    bool inWorld = false;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<int> children;  // collider slot per compound child
    std::vector<int> owned;     // slots of the colliders this body owns, in no order
    Vec3 com;                   // centre of mass in the object's space
    int depth = 0;
    bool inOrder = false;  // has its place in the write order
    std::uint64_t seenChange = ~0ull;
    bool hasMoveTarget = false;
    Vec3 movePosition;
    Quat moveRotation;
};

struct JointConfig {
    Rigidbody* connected = nullptr;
    Vec3 anchor, connectedAnchor, axis, secondaryAxis;
    bool autoConfigure = true;
    ConfigurableJointMotion motions[6] = {};
    float limits[5] = {};
    bool enableCollision = false;
    bool operator==(const JointConfig& o) const {
        return connected == o.connected && anchor == o.anchor &&
               connectedAnchor == o.connectedAnchor && axis == o.axis &&
               secondaryAxis == o.secondaryAxis && autoConfigure == o.autoConfigure &&
               std::equal(std::begin(motions), std::end(motions), std::begin(o.motions)) &&
               std::equal(std::begin(limits), std::end(limits), std::begin(o.limits)) &&
               enableCollision == o.enableCollision;
    }
};

struct JointRec {
    ConfigurableJoint* ptr = nullptr;
    Handle<ConfigurableJoint> handle;
    bool used = false;
    bool dirty = true;
    bool hadConnected = false;  // the last build had a connected body
    bool reported = false;
    JointConfig built;
    int bodyA = -1, bodyB = -1;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
};

// A touch between two colliders in one step, keyed by their slots (lower serial first).
struct Touch {
    int a = -1, b = -1;
    std::uint32_t genA = 0, genB = 0;
    std::uint64_t serialA = 0, serialB = 0;
    bool trigger = false;
    Vec3 point, normal;  // normal from b towards a
    float separation = 0;
    float impulse = 0;
    bool Before(const Touch& o) const {
        return serialA != o.serialA ? serialA < o.serialA : serialB < o.serialB;
    }
    bool Same(const Touch& o) const { return serialA == o.serialA && serialB == o.serialB; }
};

std::string PathOf(const Component& c) {
    return c.gameObject().Path();
}

}  // namespace

struct PhysicsWorld::Impl {
    explicit Impl(Runtime& rt) : runtime(rt) {
        dispatcher = std::make_unique<btCollisionDispatcher>(&config);
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), &broadphase, &solver,
                                                          &config);
        world->setGravity(btVector3(0, -9.81f, 0));
        world->getSolverInfo().m_numIterations = 20;
        // Static objects get their bounds updated when moved (SyncIn), not every step.
        world->setForceUpdateAllAabbs(false);
    }
    ~Impl() {
        for (auto& j : joints)
            if (j.constraint) world->removeConstraint(j.constraint.get());
        for (auto& c : colliders)
            if (c.object) world->removeCollisionObject(c.object.get());
        for (auto& b : bodies)
            if (b.inWorld) world->removeRigidBody(b.body.get());
    }

    Runtime& runtime;
    btDefaultCollisionConfiguration config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<ColliderRec> colliders;
    std::vector<BodyRec> bodies;
    std::vector<JointRec> joints;
    std::vector<int> freeColliders, freeBodies;
    std::uint64_t nextSerial = 0;
    std::uint64_t seenHierarchy = ~0ull;
    bool anyDirty = true;
    bool orderDirty = true;       // the write order is to be made afresh
    std::vector<int> writeOrder;  // body slots, parents before children
    std::vector<int> joinOrder;   // bodies added since, to be merged into the write order
    bool orderHoles = false;      // bodies were removed since: their slots leave the order
    // What changed since the last flush, so a flush builds those alone (slots may repeat).
    std::vector<int> dirtyColliders, dirtyBodies;
    std::vector<int> retryBodies;  // bodies left out for a pose that was not finite
    std::vector<Touch> touching;   // the last delivered step's touches, sorted
    std::vector<Touch> found;      // this step's, sorted
    // Exits of colliders that left the world, with their colliders (no longer in a record).
    struct ForcedExit {
        Touch touch;
        Handle<Collider> a, b;
    };
    std::vector<ForcedExit> forcedExits;
    std::vector<ShapeData> retired;  // shapes of removed colliders, freed at the next flush
    std::int64_t steps = 0;
    double lastStep = 1.0 / 60.0;
    int stepHooks[2] = {0, 0};

    // --- ids ---------------------------------------------------------------------------------
    static void Tag(btCollisionObject& o, int kind, int slot, std::uint32_t gen) {
        o.setUserIndex(slot);
        o.setUserIndex2(static_cast<int>(gen));
        o.setUserIndex3(kind);
    }
    ColliderRec* ColliderAt(int slot, std::uint32_t gen) {
        if (slot < 0 || slot >= static_cast<int>(colliders.size())) return nullptr;
        ColliderRec& r = colliders[slot];
        return r.used && r.gen == gen && r.handle ? &r : nullptr;
    }
    BodyRec* BodyOf(const Rigidbody& b) {
        if (b.worldSlot_ < 0 || b.worldSlot_ >= static_cast<int>(bodies.size())) return nullptr;
        BodyRec& r = bodies[b.worldSlot_];
        return r.used && r.ptr == &b ? &r : nullptr;
    }
    const BodyRec* BodyOf(const Rigidbody& b) const { return const_cast<Impl*>(this)->BodyOf(b); }
    // The collider of a contact on object `o` at compound child `index`.
    int ColliderOf(const btCollisionObject* o, int index) const {
        if (o->getUserIndex3() == kKindCollider) {
            const int slot = o->getUserIndex();
            if (slot >= 0 && slot < static_cast<int>(colliders.size()) &&
                colliders[slot].gen == static_cast<std::uint32_t>(o->getUserIndex2()))
                return slot;
            return -1;
        }
        if (o->getUserIndex3() != kKindBody) return -1;
        const int slot = o->getUserIndex();
        if (slot < 0 || slot >= static_cast<int>(bodies.size())) return -1;
        const BodyRec& b = bodies[slot];
        if (!b.used || b.gen != static_cast<std::uint32_t>(o->getUserIndex2())) return -1;
        if (index < 0 || index >= static_cast<int>(b.children.size())) return -1;
        return b.children[index];
    }

    // A fresh record for `target` in a free slot (or a new one), one generation on.
    template <class Rec, class T>
    int Acquire(std::vector<Rec>& recs, std::vector<int>& free, T& target) {
        int slot;
        if (!free.empty()) {
            slot = free.back();
            free.pop_back();
        } else {
            slot = static_cast<int>(recs.size());
            recs.emplace_back();
        }
        Rec& r = recs[slot];
        const std::uint32_t gen = r.gen + 1;
        r = Rec{};
        r.gen = gen;
        r.used = true;
        r.ptr = &target;
        r.handle = &target;
        r.serial = nextSerial++;
        anyDirty = true;
        return slot;
    }

    void MarkCollider(int slot) {
        ColliderRec& c = colliders[slot];
        if (c.dirty) return;
        c.dirty = true;
        dirtyColliders.push_back(slot);
    }
    void MarkBody(int slot) {
        BodyRec& b = bodies[slot];
        if (b.dirty) return;
        b.dirty = true;
        dirtyBodies.push_back(slot);
    }
    // Hands collider `slot` to body `owner` (-1: static); both bodies are built again.
    void SetOwner(int slot, int owner) {
        ColliderRec& c = colliders[slot];
        if (c.owner == owner) return;
        if (c.owner >= 0) {
            std::vector<int>& list = bodies[c.owner].owned;
            if (auto it = std::find(list.begin(), list.end(), slot); it != list.end())
                list.erase(it);
            if (bodies[c.owner].used) MarkBody(c.owner);
        }
        c.owner = owner;
        if (owner >= 0) {
            bodies[owner].owned.push_back(slot);
            MarkBody(owner);
        }
        MarkCollider(slot);
    }
    // The colliders on `object` and below it take the body they now belong to.
    void ResolveOwnersBelow(GameObject& object) {
        std::vector<Collider*> below;
        object.GetComponentsInChildren<Collider>(below, true);
        for (Collider* c : below) {
            const int slot = c->worldSlot_;
            if (slot < 0 || slot >= static_cast<int>(colliders.size()) ||
                colliders[slot].ptr != c || !colliders[slot].used)
                continue;
            SetOwner(slot, OwnerOf(*c));
        }
    }

    // --- shapes ------------------------------------------------------------------------------
    void Error(ColliderRec& r, const std::string& what) {
        if (r.reported) return;
        r.reported = true;
        Log::Error("Physics: collider '" + PathOf(*r.ptr) + "' " + what + "; it is left out");
    }

    bool BuildShape(ColliderRec& r) {
        Collider& c = *r.ptr;
        ShapeData& s = r.shape;
        s = ShapeData{};
        const Vec3 center = c.center();
        if (!center.IsFinite()) {
            Error(r, "has a centre that is not a finite number");
            return false;
        }
        s.offset.setOrigin(B(center));
        auto bad = [](float v) { return !Finite(v) || v <= 0; };
        switch (c.shape()) {
            case ColliderShape::Box: {
                const Vec3 size = static_cast<BoxCollider&>(c).size();
                if (bad(size.x) || bad(size.y) || bad(size.z)) {
                    Error(r, "has a zero or negative size");
                    return false;
                }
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
                auto& cap = static_cast<CapsuleCollider&>(c);
                const float radius = cap.radius(), height = cap.height();
                if (bad(radius) || bad(height)) {
                    Error(r, "has a zero or negative size");
                    return false;
                }
                const int axis = std::clamp(cap.direction(), 0, 2);
                if (c.shape() == ColliderShape::Capsule) {
                    const float mid = std::max(height - 2 * radius, 0.0f);
                    if (axis == 0) s.shape = std::make_unique<btCapsuleShapeX>(radius, mid);
                    if (axis == 1) s.shape = std::make_unique<btCapsuleShape>(radius, mid);
                    if (axis == 2) s.shape = std::make_unique<btCapsuleShapeZ>(radius, mid);
                    s.volume = kPi * radius * radius * (mid + 4.0f / 3.0f * radius);
                } else {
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
                part.m_vertexStride = 3 * sizeof(btScalar);
                s.mesh = std::make_unique<btTriangleIndexVertexArray>();
                s.mesh->addIndexedMesh(part, PHY_INTEGER);
                s.shape = std::make_unique<btBvhTriangleMeshShape>(s.mesh.get(), true);
                break;
            }
            case ColliderShape::HeightField: {
                auto& h = static_cast<HeightFieldCollider&>(c);
                const int cols = h.columns(), rows = h.rows();
                if (cols < 2 || rows < 2 || bad(h.cellSize()) ||
                    h.heights().size() != static_cast<size_t>(cols) * rows) {
                    Error(r, "has a height field of the wrong size");
                    return false;
                }
                float lo = h.heights()[0], hi = lo;
                for (float v : h.heights()) {
                    if (!Finite(v)) {
                        Error(r, "has a height that is not a finite number");
                        return false;
                    }
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
                s.floats.assign(h.heights().begin(), h.heights().end());
                auto shape = std::make_unique<btHeightfieldTerrainShape>(
                    cols, rows, s.floats.data(), 1.0f, lo, hi, 1, PHY_FLOAT, false);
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

    // The collider's shape pose relative to its body's object (or the world when static).
    btTransform ColliderPose(const ColliderRec& r, const GameObject* bodyObject) const {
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

    // --- building ----------------------------------------------------------------------------
    int OwnerOf(Collider& c) {
        Rigidbody* b = FindRigidbodyInParents(c.gameObject());
        if (!b) return -1;
        BodyRec* r = BodyOf(*b);
        return r ? b->worldSlot_ : -1;
    }

    void ResolveOwners() {
        if (seenHierarchy == runtime.HierarchyVersion()) return;
        seenHierarchy = runtime.HierarchyVersion();
        orderDirty = true;
        for (int i = 0; i < static_cast<int>(colliders.size()); ++i)
            if (colliders[i].used) SetOwner(i, OwnerOf(*colliders[i].ptr));
    }

    void DropObject(ColliderRec& c) {
        if (c.object) {
            world->removeCollisionObject(c.object.get());
            c.object.reset();
        }
    }

    void BuildCollider(int slot) {
        ColliderRec& c = colliders[slot];
        c.dirty = false;
        c.trigger = c.ptr->isTrigger();
        DropObject(c);
        c.seenChange = ~0ull;
        const bool ok = BuildShape(c);
        if (c.owner >= 0) MarkBody(c.owner);
        if (!ok) return;
        if (c.owner >= 0 && !c.ptr->isTrigger()) {
            if (c.ptr->shape() == ColliderShape::Mesh ||
                c.ptr->shape() == ColliderShape::HeightField) {
                Error(c, "is a mesh or height field on a moving body (only static ones work)");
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
            c.object->setActivationState(DISABLE_DEACTIVATION);
            group = moving ? kMovingTrigger : kStaticTrigger;
            mask = moving ? kMaskMovingTrigger : kMaskStaticTrigger;
        }
        Tag(*c.object, kKindCollider, slot, c.gen);
        const btTransform pose = ColliderPose(c, nullptr);
        if (!V(pose.getOrigin()).IsFinite()) {
            Error(c, "has a position that is not a finite number");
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

    static void GroupOf(const Rigidbody& rb, int& group, int& mask) {
        group = rb.isKinematic() ? kKinematic : kDynamic;
        mask = rb.isKinematic() ? kMaskKinematic : kMaskDynamic;
    }

    void BuildBody(int slot) {
        BodyRec& b = bodies[slot];
        Rigidbody& rb = *b.ptr;
        b.dirty = false;
        Vec3 v = rb.pendingVelocity_, w = rb.pendingAngular_;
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
        std::sort(b.owned.begin(), b.owned.end());  // the compound's children in slot order
        for (int i : b.owned) {
            ColliderRec& c = colliders[i];
            if (!c.used || c.ptr->isTrigger() || !c.shape.shape) continue;
            const btTransform pose = ColliderPose(c, &obj);
            parts.push_back({i, pose});
            const float vol = std::max(c.shape.volume, 1e-6f);
            weighted += V(pose.getOrigin()) * vol;
            volume += vol;
        }
        b.com = rb.customCenter_ ? rb.center_ : (volume > 0 ? weighted / volume : Vec3{});
        for (auto& [i, pose] : parts) {
            btTransform local = pose;
            local.setOrigin(local.getOrigin() - B(b.com));
            colliders[i].childIndex = static_cast<int>(b.children.size());
            b.children.push_back(i);
            b.compound->addChildShape(local, colliders[i].shape.shape.get());
        }
        btCollisionShape* shape = b.compound.get();
        if (parts.empty()) {
            b.empty = std::make_unique<btEmptyShape>();
            shape = b.empty.get();
        }
        const float mass = rb.isKinematic() ? 0.0f : rb.mass();
        btVector3 inertia(0, 0, 0);
        if (mass > 0) {
            if (parts.empty())
                inertia = btVector3(1, 1, 1) * (0.1f * mass);
            else
                b.compound->calculateLocalInertia(mass, inertia);
        }
        const btTransform start(B(rot), B(pos + rot * b.com));
        if (!b.body) {
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
            info.m_startWorldTransform = start;
            b.body = std::make_unique<btRigidBody>(info);
        } else {
            b.body->setCollisionShape(shape);
            b.body->setMassProps(mass, inertia);
            b.body->updateInertiaTensor();
            b.body->setWorldTransform(start);
            b.body->setInterpolationWorldTransform(start);
        }
        Tag(*b.body, kKindBody, slot, b.gen);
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

    void ApplyProps(BodyRec& b) {
        Rigidbody& rb = *b.ptr;
        const double dt = lastStep > 0 ? lastStep : 1.0 / 60.0;
        // drag d removes d·dt of the velocity per step; Bullet's damping is per second.
        auto damping = [dt](float d) {
            const double keep = std::clamp(1.0 - d * dt, 0.0, 1.0);
            return static_cast<btScalar>(1.0 - std::pow(keep, 1.0 / dt));
        };
        b.body->setDamping(damping(rb.drag()), damping(rb.angularDrag()));
        int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (rb.isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.body->setCollisionFlags(flags);
        b.body->setFlags(rb.useGravity() ? 0 : BT_DISABLE_WORLD_GRAVITY);
        b.body->setGravity(rb.useGravity() ? world->getGravity() : btVector3(0, 0, 0));
        b.body->forceActivationState(rb.isKinematic() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        b.body->setSleepingThresholds(0.15f, 0.15f);
        float friction = 0.6f;
        for (int i : b.children)
            friction = colliders[i].ptr->friction();
        b.body->setFriction(friction);
    }

    static btMatrix3x3 JointBasis(const ConfigurableJoint& j) {
        Vec3 x = j.axis.Normalized();
        if (x.SqrLength() == 0) x = Vec3::Right();
        Vec3 y = (j.secondaryAxis - x * Dot(j.secondaryAxis, x)).Normalized();
        if (y.SqrLength() == 0) y = Cross(x, Vec3::Forward()).Normalized();
        const Vec3 z = Cross(x, y);
        return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    }

    static JointConfig ConfigOf(const ConfigurableJoint& j) {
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

    void DropJoint(JointRec& j) {
        if (j.constraint) world->removeConstraint(j.constraint.get());
        j.constraint.reset();
        j.bodyA = j.bodyB = -1;
    }

    void BuildJoint(JointRec& j) {
        j.dirty = false;
        DropJoint(j);
        ConfigurableJoint& cj = *j.ptr;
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
        const btTransform frameA(basis, B(cj.anchor - a->com));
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
            const Vec3 connected =
                cj.autoConfigureConnectedAnchor ? anchorWorld : cj.connectedAnchor;
            cj.builtConnectedAnchor_ = connected;
            frameB = btTransform(B(worldFrame), B(connected));
        }
        if (b)
            j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, *b->body,
                                                                            frameA, frameB);
        else
            j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, frameA);
        if (!b) j.constraint->setFrames(frameA, frameB);
        auto limit = [&](ConfigurableJointMotion m, float lo, float hi, btScalar& outLo,
                         btScalar& outHi) {
            if (m == ConfigurableJointMotion::Locked) outLo = outHi = 0;
            if (m == ConfigurableJointMotion::Limited) outLo = lo, outHi = hi;
            if (m == ConfigurableJointMotion::Free) outLo = 1, outHi = -1;
        };
        btVector3 linLo, linHi, angLo, angHi;
        const float l = std::max(cj.linearLimit, 0.0f);
        for (int i = 0; i < 3; ++i)
            limit(j.built.motions[i], -l, l, linLo[i], linHi[i]);
        limit(cj.angularXMotion, cj.lowAngularXLimit * kDegToRad, cj.highAngularXLimit * kDegToRad,
              angLo[0], angHi[0]);
        limit(cj.angularYMotion, -cj.angularYLimit * kDegToRad, cj.angularYLimit * kDegToRad,
              angLo[1], angHi[1]);
        limit(cj.angularZMotion, -cj.angularZLimit * kDegToRad, cj.angularZLimit * kDegToRad,
              angLo[2], angHi[2]);
        j.constraint->setLinearLowerLimit(linLo);
        j.constraint->setLinearUpperLimit(linHi);
        j.constraint->setAngularLowerLimit(angLo);
        j.constraint->setAngularUpperLimit(angHi);
        for (int axis = 0; axis < 6; ++axis) {
            j.constraint->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
            j.constraint->setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, axis);
        }
        world->addConstraint(j.constraint.get(), !cj.enableCollision);
        j.bodyA = own->worldSlot_;
        j.bodyB = other ? other->worldSlot_ : -1;
        a->body->activate(true);
        if (b) b->body->activate(true);
    }

    void Flush() {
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

    static std::vector<int> Drain(std::vector<int>& queue) {
        std::vector<int> slots;
        slots.swap(queue);
        std::sort(slots.begin(), slots.end());
        slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
        return slots;
    }

    // Parents before children: by depth in the hierarchy, then by creation.
    bool WritesBefore(int x, int y) const {
        return bodies[x].depth != bodies[y].depth ? bodies[x].depth < bodies[y].depth
                                                  : bodies[x].serial < bodies[y].serial;
    }
    void TakeDepth(int slot) {
        int depth = 0;
        for (GameObject* o = bodies[slot].ptr->gameObject().parent(); o; o = o->parent())
            ++depth;
        bodies[slot].depth = depth;
    }
    void UpdateWriteOrder() {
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

    // --- the step ----------------------------------------------------------------------------
    void SyncIn() {
        for (int slot : writeOrder) {
            BodyRec& b = bodies[slot];
            if (!b.inWorld) continue;
            const Transform& t = b.ptr->gameObject().transform;
            if (b.hasMoveTarget) {
                // Bullet makes the kinematic body's velocity from the move, so it pushes.
                b.hasMoveTarget = false;
                b.body->setWorldTransform(
                    btTransform(B(b.moveRotation), B(b.movePosition + b.moveRotation * b.com)));
                b.body->activate(true);
                b.ptr->gameObject().transform.SetPositionAndRotation(b.movePosition,
                                                                     b.moveRotation);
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
                WriteBack(b);
                continue;
            }
            // A teleport: no velocity is made of the jump, not even for a kinematic body.
            const btTransform pose(B(q), B(p + q * b.com));
            b.body->setWorldTransform(pose);
            b.body->setInterpolationWorldTransform(pose);
            b.body->activate(true);
            b.seenChange = t.changeCount();
        }
        for (auto& c : colliders) {
            if (!c.used || !c.object) continue;
            const Transform& t = c.ptr->gameObject().transform;
            if (t.changeCount() == c.seenChange) continue;
            const btTransform pose = ColliderPose(c, nullptr);
            if (!V(pose.getOrigin()).IsFinite()) continue;
            c.object->setWorldTransform(pose);
            c.seenChange = t.changeCount();
            world->updateSingleAabb(c.object.get());
        }
    }

    void WriteBack(BodyRec& b) {
        Transform& t = b.ptr->gameObject().transform;
        const btTransform& w = b.body->getWorldTransform();
        const Quat q = Q(w.getRotation());
        t.SetPositionAndRotation(V(w.getOrigin()) - q * b.com, q);
        b.seenChange = t.changeCount();
    }

    void WriteOut() {
        for (int slot : writeOrder) {
            BodyRec& b = bodies[slot];
            if (!b.inWorld || b.ptr->isKinematic()) continue;
            if (!b.body->isActive() && b.ptr->gameObject().transform.changeCount() == b.seenChange)
                continue;
            WriteBack(b);
        }
    }

    // Folds `t` into `into`, a touch of the same pair: impulses add up, the deepest point stays.
    static void Merge(Touch& into, const Touch& t) {
        into.impulse += t.impulse;
        if (t.separation < into.separation) {
            into.separation = t.separation;
            into.point = t.point;
            into.normal = t.normal;
        }
    }

    void GatherTouches() {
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
                    valid =
                        c0 >= 0 && c1 >= 0 && c0 != c1 && colliders[c0].used && colliders[c1].used;
                    if (!valid) continue;
                    const ColliderRec& r0 = colliders[c0];
                    const ColliderRec& r1 = colliders[c1];
                    swap = r1.serial < r0.serial;
                    pair.a = swap ? c1 : c0;
                    pair.b = swap ? c0 : c1;
                    pair.genA = colliders[pair.a].gen;
                    pair.genB = colliders[pair.b].gen;
                    pair.serialA = colliders[pair.a].serial;
                    pair.serialB = colliders[pair.b].serial;
                    pair.trigger = r0.trigger || r1.trigger;
                }
                if (!valid || pt.getDistance() > (pair.trigger ? 0.0f : 0.01f)) continue;
                Touch t = pair;
                // Bullet's normal points from body1 towards body0.
                const Vec3 normal = V(pt.m_normalWorldOnB);
                t.normal = swap ? -normal : normal;
                t.point = V(pt.getPositionWorldOnB());
                t.separation = pt.getDistance();
                t.impulse = pt.getAppliedImpulse();
                auto same = std::find_if(found.begin() + static_cast<std::ptrdiff_t>(first),
                                         found.end(), [&](const Touch& o) { return o.Same(t); });
                if (same != found.end())
                    Merge(*same, t);
                else
                    found.push_back(t);
            }
        }
        std::sort(found.begin(), found.end(),
                  [](const Touch& x, const Touch& y) { return x.Before(y); });
        // One touch per pair, also where several manifolds join the same two colliders.
        size_t kept = 0;
        for (size_t i = 0; i < found.size(); ++i) {
            if (kept > 0 && found[kept - 1].Same(found[i]))
                Merge(found[kept - 1], found[i]);
            else
                found[kept++] = found[i];
        }
        found.resize(kept);
    }

    void Step(double seconds) {
        lastStep = seconds;
        Flush();
        SyncIn();
        world->stepSimulation(static_cast<btScalar>(seconds), 0);
        ++steps;
        WriteOut();
        GatherTouches();
    }

    // --- delivery ----------------------------------------------------------------------------
    bool Alive(Component& c) const { return c.isActiveAndEnabled() && !runtime.DestroyPending(c); }

    template <class F>
    void ToComponents(Collider& self, const char* what, F&& call) {
        std::vector<Handle<Component>> targets;
        for (const auto& c : self.gameObject().components())
            targets.emplace_back(c.get());
        for (auto& h : targets) {
            Component* c = h.Get();
            if (!c || !Alive(*c)) continue;
            runtime.Guard(c, what, [&] { call(*c); });
        }
    }

    void FillHit(RaycastHit& hit, const btVector3& point, const btVector3& normal, float distance,
                 const btCollisionObject* object, int childIndex) {
        hit.point = V(point);
        hit.normal = V(normal).Normalized();
        hit.distance = distance;
        const int slot = ColliderOf(object, childIndex);
        hit.collider = slot >= 0 ? colliders[slot].handle.Get() : nullptr;
        hit.rigidbody = slot >= 0 ? BodyPtr(colliders[slot]) : nullptr;
    }

    Rigidbody* BodyPtr(const ColliderRec& r) {
        return r.owner >= 0 && bodies[r.owner].used ? bodies[r.owner].ptr : nullptr;
    }

    Vec3 VelocityAt(const ColliderRec& r, Vec3 point) {
        if (r.owner < 0 || !bodies[r.owner].inWorld) return {};
        const btRigidBody& b = *bodies[r.owner].body;
        return V(b.getVelocityInLocalPoint(B(point) - b.getCenterOfMassPosition()));
    }

    void Deliver(const Touch& t, bool enter) {
        const ColliderRec* ra = ColliderAt(t.a, t.genA);
        const ColliderRec* rb = ColliderAt(t.b, t.genB);
        if (ra && rb) Deliver(t, enter, ra->handle, rb->handle);
    }

    void Deliver(const Touch& t, bool enter, Handle<Collider> ha, Handle<Collider> hb) {
        if (!ha || !hb) return;
        if (t.trigger) {
            ToComponents(*ha, enter ? "OnTriggerEnter" : "OnTriggerExit", [&](Component& c) {
                if (!hb) return;
                enter ? ContactDispatch::TriggerEnter(c, *hb)
                      : ContactDispatch::TriggerExit(c, *hb);
            });
            if (!ha || !hb) return;
            ToComponents(*hb, enter ? "OnTriggerEnter" : "OnTriggerExit", [&](Component& c) {
                if (!ha) return;
                enter ? ContactDispatch::TriggerEnter(c, *ha)
                      : ContactDispatch::TriggerExit(c, *ha);
            });
            return;
        }
        auto side = [&](Handle<Collider>& self, Handle<Collider>& other, int selfSlot,
                        int otherSlot, Vec3 normal) {
            if (!self || !other) return;
            ToComponents(*self, enter ? "OnCollisionEnter" : "OnCollisionExit", [&](Component& c) {
                if (!other || !self) return;
                Collision col;
                col.collider = other.Get();
                col.thisCollider = self.Get();
                col.gameObject = &other->gameObject();
                col.rigidbody = other->attachedRigidbody();
                col.relativeVelocity = VelocityAt(colliders[otherSlot], t.point) -
                                       VelocityAt(colliders[selfSlot], t.point);
                if (enter) {
                    col.impulse = normal * t.impulse;
                    col.contacts.push_back({t.point, normal, t.separation});
                }
                enter ? ContactDispatch::CollisionEnter(c, col)
                      : ContactDispatch::CollisionExit(c, col);
            });
        };
        side(ha, hb, t.a, t.b, t.normal);
        side(hb, ha, t.b, t.a, -t.normal);
    }

    void DeliverContacts() {
        std::vector<ForcedExit> exits;
        exits.swap(forcedExits);
        for (const ForcedExit& e : exits)
            Deliver(e.touch, false, e.a, e.b);
        // Compare with the last step: both lists are sorted by the pair's serials.
        std::vector<Touch> now = found;
        const std::vector<Touch> before = std::move(touching);
        touching = now;
        size_t i = 0, k = 0;
        while (i < before.size() || k < now.size()) {
            if (k == now.size() || (i < before.size() && before[i].Before(now[k]))) {
                Deliver(before[i++], false);
            } else if (i == before.size() || now[k].Before(before[i])) {
                Deliver(now[k++], true);
            } else {
                ++i;
                ++k;
            }
        }
    }

    void ForgetTouches(int slot) {
        auto gone = [&](const Touch& t) { return t.a == slot || t.b == slot; };
        for (const Touch& t : touching)
            if (gone(t)) forcedExits.push_back({t, colliders[t.a].handle, colliders[t.b].handle});
        std::erase_if(touching, gone);
        std::erase_if(found, gone);
    }
};

// --- PhysicsWorld ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Runtime& runtime) : impl_(std::make_unique<Impl>(runtime)) {
    impl_->stepHooks[0] =
        runtime.AddHook(FixedStepStage::Physics, [this](double s) { StepBodies(s); });
    impl_->stepHooks[1] =
        runtime.AddHook(FixedStepStage::Contacts, [this](double) { DeliverContacts(); });
}

PhysicsWorld::~PhysicsWorld() {
    impl_->runtime.RemoveHook(impl_->stepHooks[0]);
    impl_->runtime.RemoveHook(impl_->stepHooks[1]);
}

PhysicsWorld& PhysicsWorld::Get() {
    return Runtime::Get().Service<PhysicsWorld>();
}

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
    for (auto& b : impl_->bodies)
        if (b.inWorld && b.ptr->useGravity()) {
            b.body->setGravity(B(g));
            b.body->activate(true);
        }
}

std::int64_t PhysicsWorld::StepCount() const {
    return impl_->steps;
}

int PhysicsWorld::BodyCount() const {
    int n = 0;
    for (const auto& b : impl_->bodies)
        n += b.used ? 1 : 0;
    return n;
}

// --- registration ---------------------------------------------------------------------------

void PhysicsWorld::Add(Collider& c) {
    Impl& m = *impl_;
    const int slot = m.Acquire(m.colliders, m.freeColliders, c);
    c.worldSlot_ = slot;
    m.MarkCollider(slot);
    m.SetOwner(slot, m.OwnerOf(c));
}

void PhysicsWorld::Remove(Collider& c) {
    Impl& m = *impl_;
    const int slot = c.worldSlot_;
    if (slot < 0 || slot >= static_cast<int>(m.colliders.size()) || m.colliders[slot].ptr != &c)
        return;
    ColliderRec& r = m.colliders[slot];
    m.ForgetTouches(slot);
    m.DropObject(r);
    m.SetOwner(slot, -1);
    // The body's compound points at the shape until the next flush rebuilds it.
    m.retired.push_back(std::move(r.shape));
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
    for (auto& j : m.joints)
        if (j.used && (j.bodyA == slot || j.bodyB == slot)) {
            m.DropJoint(j);
            j.dirty = true;
        }
    if (r->inWorld) m.world->removeRigidBody(r->body.get());
    r->inWorld = false;
    b.pendingVelocity_ = r->body ? V(r->body->getLinearVelocity()) : Vec3{};
    const std::uint32_t gen = r->gen;
    const std::vector<int> owned = std::move(r->owned);
    *r = BodyRec{};
    r->gen = gen;
    b.worldSlot_ = -1;
    m.freeBodies.push_back(slot);
    m.orderHoles = true;
    // Its colliders become static or join a body above.
    for (int c : owned) {
        m.colliders[c].owner = -1;
        m.SetOwner(c, m.OwnerOf(*m.colliders[c].ptr));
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
    if (r.ptr != &j) return;
    m.DropJoint(r);
    r = JointRec{};
    j.worldSlot_ = -1;
}

// --- body state -------------------------------------------------------------------------------

bool PhysicsWorld::ReadVelocity(const Rigidbody& b, Vec3& v, Vec3& w) const {
    const BodyRec* r = impl_->BodyOf(b);
    if (!r || !r->inWorld) return false;
    v = V(r->body->getLinearVelocity());
    w = V(r->body->getAngularVelocity());
    return true;
}

void PhysicsWorld::WriteVelocity(Rigidbody& b, const Vec3* v, const Vec3* w) {
    BodyRec* r = impl_->BodyOf(b);
    if (!r || !r->inWorld) return;
    if (v) r->body->setLinearVelocity(B(*v));
    if (w) r->body->setAngularVelocity(B(*w));
    if (r->body->getLinearVelocity().length2() > 0 || r->body->getAngularVelocity().length2() > 0)
        r->body->activate(true);
}

void PhysicsWorld::ApplyForce(Rigidbody& b, Vec3 force, const Vec3* worldPoint, bool impulse) {
    BodyRec* r = impl_->BodyOf(b);
    if (!r || !r->inWorld || b.isKinematic()) return;
    const btVector3 rel =
        worldPoint ? B(*worldPoint) - r->body->getCenterOfMassPosition() : btVector3(0, 0, 0);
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
        r->body->setLinearVelocity(btVector3(0, 0, 0));
        r->body->setAngularVelocity(btVector3(0, 0, 0));
        r->body->setActivationState(ISLAND_SLEEPING);
    } else {
        r->body->activate(true);
    }
}

void PhysicsWorld::MoveKinematic(Rigidbody& b, Vec3 p, Quat q) {
    BodyRec* r = impl_->BodyOf(b);
    if (!r) return;
    r->hasMoveTarget = true;
    r->movePosition = p;
    r->moveRotation = q.Normalized();
}

Vec3 PhysicsWorld::CenterOfMass(const Rigidbody& b) {
    impl_->Flush();
    const BodyRec* r = impl_->BodyOf(b);
    return r ? r->com : Vec3{};
}

Vec3 PhysicsWorld::PointVelocity(const Rigidbody& b, Vec3 worldPoint) const {
    const BodyRec* r = impl_->BodyOf(b);
    if (!r || !r->inWorld) return {};
    return V(r->body->getVelocityInLocalPoint(B(worldPoint) - r->body->getCenterOfMassPosition()));
}

// --- queries ---------------------------------------------------------------------------------

namespace {
struct ClosestHit : btCollisionWorld::ClosestRayResultCallback {
    ClosestHit(const btVector3& from, const btVector3& to, const btCollisionObject* skip)
        : ClosestRayResultCallback(from, to), skip_(skip) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (skip_ && proxy->m_clientObject == skip_) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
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
    btScalar enter = 0, exit = 1;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < SIMD_EPSILON) {
            if (from[i] < -half[i] || from[i] > half[i]) return false;
            continue;
        }
        btScalar lo = (-half[i] - from[i]) / d[i], hi = (half[i] - from[i]) / d[i];
        btScalar face = -1;  // `lo` crosses the face on the negative side
        if (lo > hi) {
            std::swap(lo, hi);
            face = 1;
        }
        if (lo > enter) {
            enter = lo;
            axis = i;
            side = face;
        }
        exit = std::min(exit, hi);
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
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (hit_.m_closestHitFraction == 0) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!hit_.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const btTransform inverse = pose.inverse();
            btScalar fraction;
            btVector3 normal;
            if (EnterBox(inverse * from_, inverse * to_,
                         static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(),
                         fraction, normal)) {
                if (fraction < hit_.m_closestHitFraction) {
                    btCollisionWorld::LocalRayResult r(object, nullptr, pose.getBasis() * normal,
                                                       fraction);
                    hit_.addSingleResult(r, true);
                }
                return true;
            }
        }
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from_),
                                        btTransform(btQuaternion::getIdentity(), to_), object,
                                        shape, pose, hit_);
        return true;
    }
    btVector3 from_, to_;
    ClosestHit& hit_;
};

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
    if (!origin.IsFinite() || dir.SqrLength() == 0 || !(maxDistance > 0)) return false;
    if (m.anyDirty) m.Flush();
    maxDistance = std::min(maxDistance, 1e6f);
    const btVector3 from = B(origin), to = B(origin + dir * maxDistance);
    const BodyRec* skip = ignore ? m.BodyOf(*ignore) : nullptr;
    ClosestHit cb(from, to, skip && skip->inWorld ? skip->body.get() : nullptr);
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = hitTriggers ? -1 : kSolid;
    // The default sub-simplex cast is off by centimetres against large boxes (the ground).
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    WorldRay ray(from, to, cb);
    m.broadphase.rayTest(from, to, ray);
    if (!cb.hasHit()) return false;
    if (hit)
        m.FillHit(*hit, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                  cb.m_closestHitFraction * maxDistance, cb.m_collisionObject, cb.childIndex);
    return true;
}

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

// --- navigation geometry -------------------------------------------------------------------------

namespace {
struct SoupWriter : btTriangleCallback {
    TriangleSoup* out;
    btTransform pose;
    void processTriangle(btVector3* tri, int, int) override {
        const int base = static_cast<int>(out->vertices.size());
        for (int i = 0; i < 3; ++i) {
            out->vertices.push_back(V(pose * tri[i]));
            out->indices.push_back(base + i);
        }
    }
};
}  // namespace

void PhysicsWorld::CollectWalkableGeometry(TriangleSoup& walkable,
                                           std::vector<TriangleSoup>* obstacles) {
    Impl& m = *impl_;
    m.Flush();
    for (auto& c : m.colliders) {
        if (!c.used || !c.object || c.owner >= 0 || c.ptr->isTrigger()) continue;
        if (!c.ptr->navigationWalkable && !obstacles) continue;
        TriangleSoup& out =
            c.ptr->navigationWalkable ? walkable : obstacles->emplace_back(TriangleSoup{});
        const btTransform pose = c.object->getWorldTransform();
        btCollisionShape* shape = c.shape.shape.get();
        if (auto* concave = dynamic_cast<btConcaveShape*>(shape)) {
            SoupWriter w;
            w.out = &out;
            w.pose = pose;
            const btVector3 big(1e9f, 1e9f, 1e9f);
            concave->processAllTriangles(&w, -big, big);
            continue;
        }
        // Convex shapes: their hull as triangles of a coarse ring (boxes exactly).
        if (auto* box = dynamic_cast<btBoxShape*>(shape)) {
            const btVector3 h = box->getHalfExtentsWithoutMargin();
            const int base = static_cast<int>(out.vertices.size());
            for (int i = 0; i < 8; ++i)
                out.vertices.push_back(
                    V(pose * btVector3(i & 1 ? h.x() : -h.x(), i & 2 ? h.y() : -h.y(),
                                       i & 4 ? h.z() : -h.z())));
            // Counter-clockwise seen from outside: -X, +X, -Y, +Y, -Z, +Z.
            static const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                            {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
            for (const auto& f : faces)
                for (int t : {f[0], f[1], f[2], f[0], f[2], f[3]})
                    out.indices.push_back(base + t);
            continue;
        }
        if (auto* convex = dynamic_cast<btConvexShape*>(shape)) {
            // A prism of 12 sides between the shape's lowest and highest points.
            btVector3 lo, hi;
            convex->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 mid = (lo + hi) * 0.5f;
            const float rx = (hi.x() - lo.x()) * 0.5f, rz = (hi.z() - lo.z()) * 0.5f;
            const int base = static_cast<int>(out.vertices.size());
            constexpr int kSides = 12;
            for (int i = 0; i < kSides; ++i) {
                const float a = 2 * kPi * i / kSides;
                const float x = mid.x() + rx * std::cos(a), z = mid.z() + rz * std::sin(a);
                out.vertices.push_back(V(pose * btVector3(x, lo.y(), z)));
                out.vertices.push_back(V(pose * btVector3(x, hi.y(), z)));
            }
            for (int i = 0; i < kSides; ++i) {
                const int j = (i + 1) % kSides;
                const int b0 = base + 2 * i, t0 = b0 + 1, b1 = base + 2 * j, t1 = b1 + 1;
                for (int v : {b0, t0, t1, b0, t1, b1})
                    out.indices.push_back(v);
                if (i >= 2) {  // caps as fans from side 0
                    for (int v : {base + 1, base + 2 * j + 1, base + 2 * (j - 1) + 1})
                        out.indices.push_back(v);
                    for (int v : {base, base + 2 * (j - 1), base + 2 * j})
                        out.indices.push_back(v);
                }
            }
        }
    }
}

// --- hash --------------------------------------------------------------------------------------

std::uint64_t PhysicsWorld::Hash() {
    Impl& m = *impl_;
    std::vector<const BodyRec*> order;
    for (const auto& b : m.bodies)
        if (b.used && b.inWorld) order.push_back(&b);
    std::sort(order.begin(), order.end(),
              [](const BodyRec* x, const BodyRec* y) { return x->serial < y->serial; });
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    auto mix = [&h](float f) {
        if (f == 0) f = 0;  // -0 and 0 hash alike
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    for (const BodyRec* b : order) {
        const btTransform& t = b->body->getWorldTransform();
        const btQuaternion q = t.getRotation();
        for (float f :
             {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(), q.x(), q.y(), q.z(), q.w(),
              b->body->getLinearVelocity().x(), b->body->getLinearVelocity().y(),
              b->body->getLinearVelocity().z(), b->body->getAngularVelocity().x(),
              b->body->getAngularVelocity().y(), b->body->getAngularVelocity().z()})
            mix(f);
    }
    return h;
}

std::string PhysicsWorld::HashHex() {
    static const char* digits = "0123456789abcdef";
    std::uint64_t h = Hash();
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4)
        s[i] = digits[h & 15];
    return s;
}

}  // namespace hr
