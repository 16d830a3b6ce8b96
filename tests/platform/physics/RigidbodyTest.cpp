// Bodies under gravity, on the ground, teleported, switched between kinematic and dynamic.
#include "PhysicsFixture.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/Physics.h"

namespace {

using hr::Vec3;
using hrtest::PhysicsTest;

struct RestCase {
    const char* name;
    std::function<void(hr::GameObject&)> shape;  // adds the collider
    float restHeight;                            // the centre's height at rest
    friend void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }
};

class RestsOnGround : public PhysicsTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(RestsOnGround, ComesToRestAtItsHeight) {
    Ground();
    hr::GameObject& o = rt().CreateObject("Dropped");
    o.transform.SetPosition({3, GetParam().restHeight + 0.5f, -2});
    GetParam().shape(o);
    auto& body = o.AddComponent<hr::Rigidbody>();
    body.SetMass(20);
    Simulate(6);
    EXPECT_NEAR(o.transform.position().y, GetParam().restHeight, 0.02f);
    // Round shapes may wobble a little sideways as they settle.
    EXPECT_NEAR(o.transform.position().x, 3, 0.25f);
    EXPECT_NEAR(o.transform.position().z, -2, 0.25f);
    EXPECT_LT(body.velocity().Length(), 0.05f);
    EXPECT_TRUE(body.IsSleeping());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RestsOnGround,
    ::testing::Values(
        // a 1 m cube rests with its centre half a metre up
        RestCase{"Cube", [](hr::GameObject& o) { o.AddComponent<hr::BoxCollider>(); }, 0.5f},
        // a flat crate 2 × 0.4 × 1
        RestCase{"Crate",
                 [](hr::GameObject& o) {
                     o.AddComponent<hr::BoxCollider>().SetSize({2, 0.4f, 1});
                 },
                 0.2f},
        // a standing barrel (cylinder along Y, 1.2 m tall)
        RestCase{"Barrel",
                 [](hr::GameObject& o) {
                     auto& c = o.AddComponent<hr::CylinderCollider>();
                     c.SetRadius(0.3f);
                     c.SetHeight(1.2f);
                 },
                 0.6f},
        // a box offset from its object by its centre: the object ends up 1 m higher
        RestCase{"OffsetCentre",
                 [](hr::GameObject& o) {
                     o.AddComponent<hr::BoxCollider>().SetCenter({0, -1, 0});
                 },
                 1.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, SphereRollsToRestOnlyOnFlatGround) {
    Ground();
    hr::GameObject& o = rt().CreateObject("Ball");
    o.transform.SetPosition({0, 2, 0});
    o.AddComponent<hr::SphereCollider>().SetRadius(0.25f);
    o.AddComponent<hr::Rigidbody>();
    Simulate(4);
    EXPECT_NEAR(o.transform.position().y, 0.25f, 0.02f);
}

TEST_F(PhysicsTest, ChildCollidersMakeOneCompoundBody) {
    Ground();
    // A dumbbell: two child boxes 2 m apart under one body, none of its own.
    hr::GameObject& o = rt().CreateObject("Dumbbell");
    o.transform.SetPosition({0, 3, 0});
    for (float x : {-1.0f, 1.0f}) {
        hr::GameObject& end = o.CreateChild("End");
        end.transform.SetLocalPosition({x, 0, 0});
        end.AddComponent<hr::BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
    }
    auto& body = o.AddComponent<hr::Rigidbody>();
    Simulate(4);
    EXPECT_NEAR(o.transform.position().y, 0.25f, 0.02f);
    EXPECT_NEAR(hr::Angle(o.transform.rotation(), hr::Quat::Identity()), 0, 1);
    EXPECT_EQ(body.centerOfMass(), (Vec3{0, 0, 0}));
    EXPECT_EQ(world().BodyCount(), 1);
}

// A collider belongs to the nearest body above it while bodies come and go: one added above
// a static collider takes it, a removed one hands it to the next body above or leaves it
// static. The ray down onto it names the body it belongs to after each step.
TEST_F(PhysicsTest, AColliderBelongsToTheNearestBodyAboveItAsBodiesComeAndGo) {
    hr::GameObject& outer = rt().CreateObject("Outer");
    outer.transform.SetPosition({0, 5, 0});
    hr::GameObject& inner = outer.CreateChild("Inner");
    hr::GameObject& part = inner.CreateChild("Part");
    part.AddComponent<hr::BoxCollider>().SetSize({2, 2, 2});
    auto owner = [&]() -> const hr::Rigidbody* {
        hr::RaycastHit hit;
        EXPECT_TRUE(hr::Physics::Raycast({0, 20, 0}, {0, -1, 0}, 40, &hit));
        return hit.rigidbody;
    };
    auto body = [](hr::GameObject& o) -> hr::Rigidbody& {
        hr::Rigidbody& b = o.AddComponent<hr::Rigidbody>();
        b.SetUseGravity(false);
        return b;
    };
    EXPECT_EQ(owner(), nullptr) << "static";
    const hr::Rigidbody& outerBody = body(outer);
    EXPECT_EQ(owner(), &outerBody) << "a body on the root";
    hr::Rigidbody& innerBody = body(inner);
    EXPECT_EQ(owner(), &innerBody) << "a nearer body";
    hr::Destroy(innerBody);
    t.RunFrames(1);
    EXPECT_EQ(owner(), &outerBody) << "the nearer body removed";
    EXPECT_EQ(world().BodyCount(), 1);
    hr::Destroy(*outer.GetComponent<hr::Rigidbody>());
    t.RunFrames(1);
    EXPECT_EQ(owner(), nullptr) << "every body removed";
    EXPECT_EQ(world().BodyCount(), 0);
}

TEST_F(PhysicsTest, SettingTheTransformOfADynamicBodyTeleportsIt) {
    hr::GameObject& o = Box("Flying", {0, 10, 0});
    auto& body = *o.GetComponent<hr::Rigidbody>();
    body.SetUseGravity(false);
    body.SetVelocity({1, 0, 0});
    Simulate(1);
    const float x = o.transform.position().x;
    EXPECT_NEAR(x, 1, 0.05f);
    o.transform.SetPosition({50, 10, 0});
    Simulate(1);
    EXPECT_NEAR(o.transform.position().x, 51, 0.05f);  // moved there, still flying at 1 m/s
    EXPECT_NEAR(body.velocity().x, 1, 1e-3f);
}

TEST_F(PhysicsTest, DragSlowsAndGravityCanBeSwitchedOff) {
    hr::GameObject& o = Box("Drifting", {0, 10, 0});
    auto& body = *o.GetComponent<hr::Rigidbody>();
    body.SetUseGravity(false);
    body.SetDrag(1);
    body.SetVelocity({0, 0, 10});
    Simulate(1);
    EXPECT_NEAR(o.transform.position().y, 10, 1e-3f);
    // v' = -v → after 1 s about 10/e, from a per-step loss of drag × step.
    EXPECT_NEAR(body.velocity().z, 10 * std::exp(-1.0f), 0.2f);
}

TEST_F(PhysicsTest, KinematicPropHangsUntilHitThenFalls) {
    Ground();
    hr::GameObject& prop = Box("Prop", {0, 3, 0}, {0.5f, 2, 0.5f}, 5);
    auto& propBody = *prop.GetComponent<hr::Rigidbody>();
    propBody.SetKinematic(true);
    auto& log = Listen(prop);
    log.onCollisionEnter = [&](hr::Collision& c) {
        if (c.gameObject->name() == "Ram") propBody.SetKinematic(false);
    };
    Simulate(1);
    EXPECT_NEAR(prop.transform.position().y, 3, 1e-4f);  // hangs still
    hr::GameObject& ram = Box("Ram", {-4, 3, 0}, {1, 1, 1}, 200);
    auto& ramBody = *ram.GetComponent<hr::Rigidbody>();
    ramBody.SetUseGravity(false);
    ramBody.SetVelocity({8, 0, 0});
    Simulate(3);
    EXPECT_FALSE(propBody.isKinematic());
    EXPECT_LT(prop.transform.position().y, 1.05f);  // fell from its hook onto the ground
}

TEST_F(PhysicsTest, KinematicBodyMovedByCodePushesWithoutBeingPushed) {
    Ground();
    hr::GameObject& pusher = Box("Pusher", {-2, 0.5f, 0}, {1, 1, 3}, 1);
    pusher.GetComponent<hr::Rigidbody>()->SetKinematic(true);
    hr::GameObject& crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 10);
    for (int i = 0; i < 120; ++i) {
        pusher.GetComponent<hr::Rigidbody>()->MovePosition({-2 + i * 0.025f, 0.5f, 0});
        t.RunFrames(1);
    }
    EXPECT_NEAR(pusher.transform.position().x, -2 + 119 * 0.025f, 1e-4f);
    EXPECT_GT(crate.transform.position().x, 1.5f);
}

}  // namespace
