/*
 * Builds a coupled truck and trailer on ray-cast wheels, with static ground, trigger gates and
 * loose props, and drives them by scripted controls. The World constructor creates everything
 * through small helpers that keep each object in an owning vector and hand back a reference. Step
 * sets steering, engine force and brakes from ControlsAt, advances Bullet once and moves the
 * trigger volumes onto their bodies. Bullet holds plain pointers to these objects, so the
 * destructor takes them out of the world before the members die.
 */
#include "yardstick/RawBulletWorld.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

#include "PhysicsYardLayout.h"

namespace benchyard {

namespace {

// Sizes, masses, groups, damping and solver settings as the physics layer gives them to Bullet.

constexpr int kDynamic = 1, kStatic = 2, kKinematic = 4, kMovingTrigger = 16, kStaticTrigger = 32;
constexpr int kSolid = kDynamic | kStatic | kKinematic;

// Bullet scales velocity by pow(1 - damping, dt) in a step, so the exponent 1 / kStep cancels out
// and one step multiplies by 1 - perSecond * kStep. With a kStep of 0.02, a drag of 0.3 would
// leave 0.994 of the spin after one step.
btScalar Damping(float perSecond) {
    return static_cast<btScalar>(1.0 - std::pow(1.0 - perSecond * kStep, 1.0 / kStep));
}

// Rays for the wheels that see solid objects only, as the layer's wheels do.
class SolidRaycaster : public btVehicleRaycaster {
  public:
    explicit SolidRaycaster(btDynamicsWorld& world) : world_(world) {}
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        // The callback's own group stays at Bullet's default of 1, the same bit as kDynamic, which
        // is why the static boxes' mask lets these rays in.
        cb.m_collisionFilterMask = kSolid;
        world_.rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        // The vehicle only asks whether something was hit (it treats the ground as fixed).
        return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }

  private:
    btDynamicsWorld& world_;
};

}  // namespace

class RawBulletWorld::World {
  public:
    World() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        world_.setGravity({0, -9.81f, 0});
        world_.getSolverInfo().m_numIterations = 20;
        // Bounds are then refreshed for active objects only, so the sleeping ground is skipped.
        world_.setForceUpdateAllAabbs(false);
        raycaster_ = std::make_unique<SolidRaycaster>(world_);

        StaticBox({0, -0.5f, 0}, {400, 1, 400}, false);
        for (int i = 0; i < kGates; ++i)
            StaticBox(GateAt(i), kGateSize, true);
        for (int i = 0; i < kProps; ++i) {
            auto& c = Compound();
            c.addChildShape(btTransform::getIdentity(), &Box({1, 1, 1}));
            Body(kPropMass, c, btTransform(btQuaternion::getIdentity(), B(PropAt(i))), 0.05f);
        }

        // The truck: chassis and cab about the centre of mass, six wheels, hitch and marker.
        const btVector3 truckCom(0, 1.0f, -0.3f);
        auto& truckShape = Compound();
        // The body's origin is the centre of mass, so truckCom is subtracted from each part: the
        // chassis at (0, 1.2, 0) becomes (0, 0.2, 0.3).
        truckShape.addChildShape(At(btVector3(0, 1.2f, 0) - truckCom), &Box({2.4f, 0.8f, 7}));
        truckShape.addChildShape(At(btVector3(0, 2.5f, 2.4f) - truckCom), &Box({2.4f, 1.8f, 2}));
        truck_ = &Body(9000, truckShape, At(truckCom), 0.3f);
        Follower(*truck_, btVector3(0, 1.75f, -2) - truckCom, {0.6f, 0.3f, 0.6f});
        Follower(*truck_, btVector3(0, 1.2f, 0) - truckCom, {0.4f, 0.4f, 0.4f});
        truckVehicle_ = &Vehicle(*truck_, truckCom, 9000 / 6.0f,
                                 {{-1.1f, 2.6f},
                                  {1.1f, 2.6f},
                                  {-1.1f, -1.4f},
                                  {1.1f, -1.4f},
                                  {-1.1f, -2.7f},
                                  {1.1f, -2.7f}});

        // The trailer, coupled behind: its kingpin on the hitch.
        const btVector3 trailerAt(0, 0, -7), trailerCom(0, 1.5f, -0.5f);
        auto& trailerShape = Compound();
        trailerShape.addChildShape(At(btVector3(0, 3.05f, 0) - trailerCom), &Box({2.5f, 2.5f, 12}));
        trailer_ = &Body(5000, trailerShape, At(trailerAt + trailerCom), 0.3f);
        Follower(*trailer_, btVector3(0, 1.75f, 5) - trailerCom, {1.6f, 0.8f, 1.2f});
        trailerVehicle_ = &Vehicle(*trailer_, trailerCom, 5000 / 8.0f,
                                   {{-1.1f, -3.6f}, {1.1f, -3.6f}, {-1.1f, -4.9f}, {1.1f, -4.9f}});
        // Both frames name the same world point at the start: the kingpin lies at z = -7 + 5 = -2
        // and height 1.75, as the hitch does. The joint therefore begins with no error to pull
        // out.
        hitch_ = std::make_unique<btGeneric6DofSpring2Constraint>(
            *trailer_, *truck_, At(btVector3(0, 1.75f, 5) - trailerCom),
            At(btVector3(0, 1.75f, -2) - truckCom));
        const float deg = SIMD_PI / 180;
        // Equal lower and upper limits lock the linear axes; the angles may move 15 degrees about
        // x, 75 about y and 10 about z.
        hitch_->setLinearLowerLimit({0, 0, 0});
        hitch_->setLinearUpperLimit({0, 0, 0});
        hitch_->setAngularLowerLimit({-15 * deg, -75 * deg, -10 * deg});
        hitch_->setAngularUpperLimit({15 * deg, 75 * deg, 10 * deg});
        for (int axis = 0; axis < 6; ++axis) {
            hitch_->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
            hitch_->setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, axis);
        }
        world_.addConstraint(hitch_.get(), true);
    }
    ~World() {
        // The members declared after world_ are destroyed before it, so anything still registered
        // would leave it with dangling pointers. The hitch goes first because it refers to two of
        // the bodies.
        world_.removeConstraint(hitch_.get());
        for (auto& v : vehicles_)
            world_.removeAction(v.get());
        for (auto& b : bodies_)
            world_.removeRigidBody(b.get());
        for (auto& o : objects_)
            world_.removeCollisionObject(o.get());
    }

    void Step(int step) {
        const hr::VehicleControls c = ControlsAt(step);
        const float speed = truck_->getLinearVelocity().dot(
            truck_->getWorldTransform().getBasis().getColumn(2));  // m/s along the truck
        // Full lock shrinks from 35 degrees at rest to 8 at 25 m/s and beyond; at 12.5 m/s it is
        // 35 - 13.5 = 21.5.
        const float lock = 35 - 27 * std::fmin(std::fabs(speed) / 25.0f, 1.0f);
        // Full throttle gives 9000 * 1.7 / 4 = 3825 N on each of the four rear wheels, and nothing
        // from 25 m/s up.
        const float force = speed < 25 ? c.throttle * 9000 * 1.7f / 4 : 0;
        // Bullet takes a brake as the largest impulse per step and not as a force, hence the
        // factor kStep: full brake is 10500 N on each of six wheels.
        const float brake = c.brake * 9000 * 7 * static_cast<float>(kStep) / 6;
        for (int w = 0; w < truckVehicle_->getNumWheels(); ++w) {
            truckVehicle_->setSteeringValue(w < 2 ? c.steer * lock * SIMD_PI / 180 : 0, w);
            truckVehicle_->applyEngineForce(w < 2 ? 0 : force, w);
            truckVehicle_->setBrake(brake, w);
        }
        for (int w = 0; w < trailerVehicle_->getNumWheels(); ++w)
            trailerVehicle_->setBrake(c.brake * 5000 * 7 * static_cast<float>(kStep) / 4, w);
        // With zero substeps allowed, Bullet advances by the time given in a single step, without
        // interpolation.
        world_.stepSimulation(static_cast<btScalar>(kStep), 0);
        // The triggers on the truck and trailer follow their bodies.
        for (auto& f : followers_) {
            // Done after the step, so the next step's collision pass finds each trigger at the
            // pose its body then has.
            f.object->setWorldTransform(f.body->getWorldTransform() * f.local);
            world_.updateSingleAabb(f.object);
        }
    }

  private:
    // Ties a trigger to the body it follows. Both pointers are borrowed, from bodies_ and
    // objects_, and local is the offset in the body's frame.
    struct Following {
        btRigidBody* body;
        btCollisionObject* object;
        btTransform local;
    };
    static btVector3 B(hr::Vec3 v) { return {v.x, v.y, v.z}; }
    static btTransform At(const btVector3& p) {
        return btTransform(btQuaternion::getIdentity(), p);
    }
    btBoxShape& Box(hr::Vec3 size) {
        // Bullet wants half extents, so a size of 7 becomes 3.5. The unique_ptr keeps the returned
        // reference good when the vector grows.
        shapes_.push_back(std::make_unique<btBoxShape>(B(size * 0.5f)));
        return static_cast<btBoxShape&>(*shapes_.back());
    }
    btCompoundShape& Compound() {
        shapes_.push_back(std::make_unique<btCompoundShape>(false));
        return static_cast<btCompoundShape&>(*shapes_.back());
    }
    btCollisionObject& Object(btCollisionShape& shape, const btTransform& at, bool trigger,
                              int group, int mask) {
        objects_.push_back(std::make_unique<btCollisionObject>());
        btCollisionObject& o = *objects_.back();
        o.setCollisionShape(&shape);
        o.setFriction(0.6f);
        if (trigger) {
            // Reports overlaps without pushing anything. Staying active keeps it tested against
            // sleeping bodies, since Bullet skips a pair when both sides are inactive.
            o.setCollisionFlags(o.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            o.setActivationState(DISABLE_DEACTIVATION);
        }
        o.setWorldTransform(at);
        world_.addCollisionObject(&o, group, mask);
        if (!trigger) o.setActivationState(ISLAND_SLEEPING);
        return o;
    }
    void StaticBox(hr::Vec3 at, hr::Vec3 size, bool trigger) {
        // A pair is tested only if each side's mask contains the other's group, so gates ignore
        // the ground and each other.
        if (trigger)
            Object(Box(size), At(B(at)), true, kStaticTrigger,
                   kDynamic | kKinematic | kMovingTrigger);
        else
            Object(Box(size), At(B(at)), false, kStatic, kDynamic);
    }
    void Follower(btRigidBody& body, const btVector3& local, hr::Vec3 size) {
        btCollisionObject& o =
            Object(Box(size), body.getWorldTransform() * At(local), true, kMovingTrigger,
                   kDynamic | kKinematic | kMovingTrigger | kStaticTrigger);
        followers_.push_back({&body, &o, At(local)});
    }
    btRigidBody& Body(float mass, btCompoundShape& shape, const btTransform& at,
                      float angularDrag) {
        btVector3 inertia;
        shape.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
        info.m_startWorldTransform = at;
        bodies_.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody& b = *bodies_.back();
        b.setDamping(0, Damping(angularDrag));
        b.setSleepingThresholds(0.15f, 0.15f);
        b.setFriction(0.6f);
        world_.addRigidBody(&b, kDynamic, -1);
        return b;
    }
    // Wheels (x, z) under the body's object, sprung so their share of the weight rests them
    // 40 % into their 0.3 m of travel, damped near critically.
    btRaycastVehicle& Vehicle(btRigidBody& body, const btVector3& com, float share,
                              const std::vector<std::pair<float, float>>& wheels) {
        // At rest the spring is 0.12 m in, which leaves 0.18 m plus the 0.5 m radius: a mount at
        // 0.68 m puts the object's origin on the ground.
        const float travel = 0.3f, radius = 0.5f, mount = radius + travel * 0.6f;
        btRaycastVehicle::btVehicleTuning tuning;
        // Bullet multiplies the stiffness by the chassis mass, so it is divided out here. For the
        // truck 1500 * 9.81 / 0.12 / 9000 = 13.6, and 13.6 * 0.12 * 9000 gives back the 14.7 kN
        // one wheel carries.
        tuning.m_suspensionStiffness = share * 9.81f / (travel * 0.4f) / body.getMass();
        tuning.m_suspensionDamping = 2 * 0.7f * std::sqrt(tuning.m_suspensionStiffness);
        tuning.m_suspensionCompression = tuning.m_suspensionDamping;
        tuning.m_maxSuspensionTravelCm = travel * 100;
        tuning.m_frictionSlip = 1.2f;
        tuning.m_maxSuspensionForce = 1e6f;
        vehicles_.push_back(std::make_unique<btRaycastVehicle>(tuning, &body, raycaster_.get()));
        btRaycastVehicle& v = *vehicles_.back();
        v.setCoordinateSystem(0, 1, 2);
        // Wheel forces do not wake a sleeping chassis, so the body is kept awake.
        body.setActivationState(DISABLE_DEACTIVATION);
        for (const auto& [x, z] : wheels) {
            btWheelInfo& w = v.addWheel(btVector3(x, mount, z) - com, {0, -1, 0}, {-1, 0, 0},
                                        travel, radius, tuning, z > 2);
            w.m_rollInfluence = 0.45f;
        }
        world_.addAction(&v);
        return v;
    }

    // world_ keeps pointers to the four members before it, so they must be declared first and
    // outlive it. In the same way shapes_ precedes the objects and bodies that use the shapes.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    std::unique_ptr<SolidRaycaster> raycaster_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles_;
    std::vector<Following> followers_;
    std::unique_ptr<btGeneric6DofSpring2Constraint> hitch_;
    btRigidBody* truck_ = nullptr;
    btRigidBody* trailer_ = nullptr;
    btRaycastVehicle* truckVehicle_ = nullptr;
    btRaycastVehicle* trailerVehicle_ = nullptr;
};

RawBulletWorld::RawBulletWorld() : world_(std::make_unique<World>()) {}
RawBulletWorld::~RawBulletWorld() = default;
void RawBulletWorld::Step(int step) {
    world_->Step(step);
}

}  // namespace benchyard
