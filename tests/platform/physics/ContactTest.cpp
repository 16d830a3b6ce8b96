// Trigger and collision notices: once per collider pair, after the step, in a fixed order,
// safe when a notice removes objects.
#include "PhysicsFixture.h"

namespace {

using hr::Vec3;
using hrtest::PhysicsTest;

// A body flying through a gate-like trigger along +X, without gravity.
hr::GameObject& Flyer(PhysicsTest& /*unused*/, hr::Runtime& rt, const std::string& name,
                      int parts) {
    hr::GameObject& o = rt.CreateObject(name);
    o.transform.SetPosition({-6, 1, 0});
    for (int i = 0; i < parts; ++i) {
        hr::GameObject& p = o.CreateChild(name + "Part" + std::to_string(i));
        p.transform.SetLocalPosition({-1.2f * i, 0, 0});
        p.AddComponent<hr::BoxCollider>();
    }
    auto& b = o.AddComponent<hr::Rigidbody>();
    b.SetUseGravity(false);
    b.SetVelocity({6, 0, 0});
    return o;
}

TEST_F(PhysicsTest, BodyPassingThroughATriggerEntersAndLeavesOnce) {
    hr::GameObject& gate = TriggerBox("Gate", {0, 1, 0}, {1, 3, 3});
    Listen(gate);
    hr::GameObject& flyer = Flyer(*this, rt(), "Flyer", 1);
    Listen(*flyer.Child(0));
    Simulate(3);
    EXPECT_EQ(contacts, (std::vector<std::string>{
                            "Gate trigger-enter FlyerPart0", "FlyerPart0 trigger-enter Gate",
                            "Gate trigger-exit FlyerPart0", "FlyerPart0 trigger-exit Gate"}));
    EXPECT_GT(flyer.transform.position().x, 10);  // the trigger did not push
}

TEST_F(PhysicsTest, CompoundBodyGivesOneEnterAndExitPerCollider) {
    hr::GameObject& gate = TriggerBox("Gate", {0, 1, 0}, {1, 3, 3});
    Listen(gate);
    Flyer(*this, rt(), "Truck", 3);
    Simulate(4);
    for (const char* part : {"TruckPart0", "TruckPart1", "TruckPart2"}) {
        EXPECT_EQ(Count(std::string("Gate trigger-enter ") + part), 1) << part;
        EXPECT_EQ(Count(std::string("Gate trigger-exit ") + part), 1) << part;
    }
    EXPECT_EQ(contacts.size(), 6u);
}

TEST_F(PhysicsTest, CollisionEnterAndExitNameTheOtherColliderBodyAndRoot) {
    Ground();
    hr::GameObject& crate = Box("Crate", {0, 3, 0});
    Listen(crate);
    hr::GameObject* seenRoot = nullptr;
    hr::Rigidbody* seenBody = reinterpret_cast<hr::Rigidbody*>(1);
    crate.GetComponent<hrtest::ContactLog>()->onCollisionEnter = [&](hr::Collision& c) {
        seenRoot = &c.root();
        seenBody = c.rigidbody;
        EXPECT_FALSE(c.contacts.empty());
        EXPECT_GT(c.contacts[0].normal.y, 0.9f);  // from the ground up to the crate
    };
    Simulate(3);
    EXPECT_EQ(Count("Crate collision-enter Ground"), 1);
    EXPECT_EQ(seenRoot, rt().FindObject("Ground"));
    EXPECT_EQ(seenBody, nullptr);  // the ground is static
    crate.transform.SetPosition({0, 5, 0});
    Simulate(0.2);
    EXPECT_EQ(Count("Crate collision-exit Ground"), 1);
}

TEST_F(PhysicsTest, NoticeThatRemovesTheOtherObjectIsSafe) {
    hr::GameObject& gate = TriggerBox("Gate", {0, 1, 0}, {1, 3, 3});
    auto& log = Listen(gate);
    Flyer(*this, rt(), "Truck", 3);
    log.onTriggerEnter = [&](hr::Collider& other) {
        rt().DestroyImmediate(other.gameObject().Root());  // the whole truck, at once
    };
    Simulate(3);
    // Three parts entered in the same step; the first notice took the truck, so the other
    // two pairs are never told, and no exit comes for a truck that is gone.
    EXPECT_EQ(contacts, (std::vector<std::string>{"Gate trigger-enter TruckPart0"}));
    EXPECT_EQ(rt().FindObject("Truck"), nullptr);
}

TEST_F(PhysicsTest, DeferredDestroyInANoticeStopsLaterNoticesToIt) {
    hr::GameObject& gate = TriggerBox("Gate", {0, 1, 0}, {1, 3, 3});
    auto& log = Listen(gate);
    hr::GameObject& truck = Flyer(*this, rt(), "Truck", 2);
    Listen(*truck.Child(0));
    Listen(*truck.Child(1));
    log.onTriggerEnter = [&](hr::Collider&) { rt().Destroy(gate); };
    Simulate(3);
    EXPECT_EQ(Count("Gate trigger-enter TruckPart0"), 1);
    EXPECT_EQ(Count("Gate trigger-enter TruckPart1"), 0);  // the gate was on its way out
    EXPECT_EQ(Count("TruckPart1 trigger-enter Gate"), 0);
}

TEST_F(PhysicsTest, DisablingAColliderGivesExitsForWhatItTouched) {
    hr::GameObject& zone = TriggerBox("Zone", {0, 1, 0}, {4, 4, 4});
    Listen(zone);
    hr::GameObject& crate = Box("Crate", {0, 1, 0});
    crate.GetComponent<hr::Rigidbody>()->SetUseGravity(false);
    Listen(crate);
    Simulate(0.5);
    EXPECT_EQ(Count("Zone trigger-enter Crate"), 1);
    crate.GetComponent<hr::BoxCollider>()->SetEnabled(false);
    Simulate(0.5);
    EXPECT_EQ(Count("Zone trigger-exit Crate"), 1);
    EXPECT_EQ(Count("Crate trigger-exit Zone"), 1);
    crate.GetComponent<hr::BoxCollider>()->SetEnabled(true);
    Simulate(0.5);
    EXPECT_EQ(Count("Zone trigger-enter Crate"), 2);
}

TEST_F(PhysicsTest, NoticesComeInTheOrderTheCollidersWereMade) {
    // Three crates fall into one zone in the same step; the notices follow creation order,
    // not Bullet's internal pair order.
    hr::GameObject& zone = TriggerBox("Zone", {0, 0, 0}, {20, 2, 20});
    Listen(zone);
    for (const char* name : {"C", "A", "B"})
        Box(name, {name[0] == 'A' ? 5.0f : name[0] == 'B' ? -5.0f : 0.0f, 1.6f, 0});
    Simulate(0.5);
    ASSERT_GE(contacts.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(contacts.begin(), contacts.begin() + 3),
              (std::vector<std::string>{"Zone trigger-enter C", "Zone trigger-enter A",
                                        "Zone trigger-enter B"}));
}

}  // namespace
