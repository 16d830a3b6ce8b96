#pragma once
// The physics world's inside, shared by the files of src/platform/physics that make it:
// PhysicsWorld.cpp (the world, its stages and the bodies' state), PhysicsBuild.cpp
// (shapes, building colliders, bodies and joints, registration), PhysicsStep.cpp (the step:
// sync in, Bullet, write back, touches), PhysicsContacts.cpp (contact delivery),
// PhysicsQueries.cpp (rays and sweeps), PhysicsNavigation.cpp (the navigation geometry) and
// PhysicsHash.cpp. Nothing outside this folder includes it.
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace hr {

// Records, ids and helpers of the world, for its files alone.
namespace physics_internal {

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

inline btVector3 B(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion B(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 V(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat Q(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline bool Finite(float f) {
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

inline std::string PathOf(const Component& c) {
    return c.gameObject().Path();
}

}  // namespace physics_internal

using namespace physics_internal;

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
    void SetOwner(int slot, int owner);
    // The colliders on `object` and below it take the body they now belong to.
    void ResolveOwnersBelow(GameObject& object);

    // --- shapes ------------------------------------------------------------------------------
    void Error(ColliderRec& r, const std::string& what);

    bool BuildShape(ColliderRec& r);

    // The collider's shape pose relative to its body's object (or the world when static).
    btTransform ColliderPose(const ColliderRec& r, const GameObject* bodyObject) const;

    // --- building ----------------------------------------------------------------------------
    int OwnerOf(Collider& c);

    void ResolveOwners();

    void DropObject(ColliderRec& c);

    void BuildCollider(int slot);

    static void GroupOf(const Rigidbody& rb, int& group, int& mask);

    void BuildBody(int slot);

    void ApplyProps(BodyRec& b);

    static btMatrix3x3 JointBasis(const ConfigurableJoint& j);

    static JointConfig ConfigOf(const ConfigurableJoint& j);

    void DropJoint(JointRec& j);

    void BuildJoint(JointRec& j);

    void Flush();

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
    void TakeDepth(int slot);
    void UpdateWriteOrder();

    // --- the step ----------------------------------------------------------------------------
    void SyncIn();

    void WriteBack(BodyRec& b);

    void WriteOut();

    // Folds `t` into `into`, a touch of the same pair: impulses add up, the deepest point stays.
    static void Merge(Touch& into, const Touch& t);

    void GatherTouches();

    void Step(double seconds);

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

    Vec3 VelocityAt(const ColliderRec& r, Vec3 point);

    void Deliver(const Touch& t, bool enter);

    void Deliver(const Touch& t, bool enter, Handle<Collider> ha, Handle<Collider> hb);

    void DeliverContacts();

    void ForgetTouches(int slot);
};

}  // namespace hr
