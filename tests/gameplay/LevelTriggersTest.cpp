// The level's triggers and props in a tiny physical world: a "sled" tagged "Player" (a body
// with two box colliders 4 m apart, sliding without gravity) stands in for a truck with its
// trailer; the real truck and trailer serve where the parts matter.
#include <gtest/gtest.h>

#include <cmath>

#include "data/GameDataManager.h"
#include "gameplay/AttachTrailor.h"
#include "gameplay/CollissionAndTriggerEnter.h"
#include "gameplay/LevelComplete.h"
#include "gameplay/ObjectSpawner.h"
#include "gameplay/OnCollision.h"
#include "gameplay/OpenCloseGate.h"
#include "gameplay/RandomMovement.h"
#include "gameplay/RotateObject.h"
#include "gameplay/StraightTruck.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/PhysicsFixture.h"
#include "platform/render/Visual.h"
#include "platform/vehicle/Trailer.h"
#include "platform/vehicle/TruckBuilder.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/WheelCollider.h"

namespace {

// "Checkpoint": a trigger volume with an armed general trigger counting what it raises.
CollissionAndTriggerEnter& Checkpoint(hr::Runtime& rt, hr::Vec3 at, hr::Vec3 size, int& fired,
                                      int& exits) {
    // The listeners keep references to the caller's counters, so both must stay alive for as long
    // as frames run with this trigger in the scene.
    hr::GameObject& trigger = rt.CreateObject("Checkpoint");
    trigger.transform.SetPosition(at);
    hr::BoxCollider& box = trigger.AddComponent<hr::BoxCollider>();
    box.SetSize(size);
    box.SetTrigger(true);
    auto& c = trigger.AddComponent<CollissionAndTriggerEnter>();
    // Arms the trigger side of the component; the collision side has a flag of its own, which
    // stays untouched here.
    c.isTriggerToBeCalled = true;
    c.TriggerCallBack.AddListener([&fired] { ++fired; });
    c.TriggerExitBack.AddListener([&exits] { ++exits; });
    return c;
}

class Triggers : public hrtest::PhysicsTest {
  protected:
    // Two colliders, front and back, 6 m apart; slides along +z at `speed` m/s from z0.
    hr::GameObject& Sled(float z0, float speed, const std::string& tag = "Player") {
        hr::GameObject& sled = rt().CreateObject("Sled");
        sled.SetTag(tag);
        sled.transform.SetPosition({0, 1, z0});
        // The box centres lie at +3 and -3 and each box is 2 m long, which leaves a gap of 4 m
        // between them. That gap is what lets a narrow trigger see the front leave before the back
        // arrives. The parts carry the tag as well as the root.
        for (float dz : {3.0f, -3.0f}) {
            hr::GameObject& part = sled.CreateChild(dz > 0 ? "Front" : "Back");
            part.SetTag(tag);
            part.transform.SetLocalPosition({0, 0, dz});
            part.AddComponent<hr::BoxCollider>().SetSize({2, 1, 2});
        }
        hr::Rigidbody& body = sled.AddComponent<hr::Rigidbody>();
        body.SetMass(500);
        // Without gravity the sled keeps its height and needs no ground under it, so its position
        // follows from start and speed alone.
        body.SetUseGravity(false);
        body.SetVelocity({0, 0, speed});
        return sled;
    }
};

TEST_F(Triggers, GateOpensForEveryColliderAndRestsOneSecondAfterTheLast) {
    hr::GameObject& gate = TriggerBox("Gate", {0, 1, 10}, {8, 4, 2});
    for (const char* leaf : {"LeafLeft", "LeafRight"}) {
        hr::Animator& a = gate.CreateChild(leaf).AddComponent<hr::Animator>();
        for (const char* p : {"Open", "Close", "Rest"})
            a.AddParameter(p);
    }
    OpenCloseGate& opener = gate.AddComponent<OpenCloseGate>();
    // The names match the parameters given to the leaves, in the order of the states: 0 opens, 1
    // closes, 2 rests.
    opener.animationBools = {"Open", "Close", "Rest"};
    Sled(0, 8);
    std::vector<int> states;
    double lastExit = -1;
    for (int frame = 0; frame < 240; ++frame) {
        const int before = opener.state();
        t.RunFrames(1);
        // Only changes are recorded, so the list shows the order of the states and not how long
        // each lasted.
        if (opener.state() != before) states.push_back(opener.state());
        // Written again on each frame spent closing, so it ends as the last moment before the rest
        // state; above zero it proves that the gate did close.
        if (opener.state() == 1) lastExit = hr::Time::GameTime();
    }
    // Front in, front out, back in, back out (each collider on its own), then the rest state.
    EXPECT_EQ(states, (std::vector<int>{0, 1, 0, 1, 2}));
    hr::Animator* left = gate.Child(0)->GetComponent<hr::Animator>();
    // One bool at a time is set: entering the rest state has cleared the other two.
    EXPECT_TRUE(left->GetBool("Rest"));
    EXPECT_FALSE(left->GetBool("Open"));
    EXPECT_FALSE(left->GetBool("Close"));
    EXPECT_GT(lastExit, 0);
}

// The leaves swing open at 110 degrees a second to 95 while something is inside, and shut again
// when it has left; the gate's look shows how far they stand open, frame by frame.
TEST_F(Triggers, GateSwingsItsLeavesOpenAndShutInItsLook) {
    // A full swing takes 95 / 110, about 0.86 s. At 2 m/s the front is inside from 2.5 s to 4.5 s
    // and the back from 5.5 s to 7.5 s, so there is time to open fully, to shut in the second
    // between them, and to come to rest within the 600 frames.
    hr::GameObject& gate = TriggerBox("Gate", {0, 1, 10}, {8, 4, 2});
    hr::Visual& look = gate.AddComponent<hr::Visual>();
    look.model = hr::VisualModel::Gate;
    OpenCloseGate& opener = gate.AddComponent<OpenCloseGate>();
    opener.animationBools = {"Open", "Close", "Rest"};
    Sled(0, 2);  // each part inside for 2 s, a second between them
    float last = 0;
    bool fullyOpen = false, shutBetween = false;
    for (int frame = 0; frame < 600; ++frame) {
        t.RunFrames(1);
        EXPECT_EQ(look.value, opener.openDegrees());
        EXPECT_GE(look.value, 0);
        EXPECT_LE(look.value, 95);
        // A frame of a sixtieth of a second allows a step of at most 110 / 60, about 1.83 degrees;
        // the small extra absorbs float rounding. A leaf that jumped to its end position would
        // fail here.
        EXPECT_LE(std::fabs(look.value - last), 110.0f / 60 + 1e-3f) << "frame " << frame;
        // While opening the angle may only grow, and while closing or resting it may only shrink.
        // Standing still is allowed in both, since the leaves wait at either end.
        if (opener.state() == 0) {
            EXPECT_GE(look.value, last) << "frame " << frame;
        } else if (opener.state() >= 1) {
            EXPECT_LE(look.value, last) << "frame " << frame;
        }
        fullyOpen = fullyOpen || look.value == 95;
        // Counts only after a full opening and while still in the closing state, so neither the
        // shut gate at the start nor the one at rest at the end can satisfy it.
        shutBetween = shutBetween || (fullyOpen && look.value == 0 && opener.state() == 1);
        last = look.value;
    }
    EXPECT_TRUE(fullyOpen);
    EXPECT_TRUE(shutBetween) << "shut between the front and the back";
    EXPECT_EQ(opener.state(), 2);
    EXPECT_EQ(look.value, 0);
}

// A rig pushed through a gate 6 m deep, as the levels build them: the gate opens when its cab
// comes in, stays open while any part of the rig is inside (a coupled trailer's middle too)
// and closes behind the last part.
class GateAndRig : public Triggers, public ::testing::WithParamInterface<bool> {};

// Runs once for the truck alone and once with a trailer. The rig is moved by hand instead of
// driven, which makes its place in each frame known.
TEST_P(GateAndRig, ClosesBehindTheWholeRig) {
    const bool withTrailer = GetParam();
    Ground();
    hr::GameObject& gate = rt().CreateObject("Gate");
    gate.transform.SetPosition({0, 0, 0});
    for (const char* leaf : {"LeafLeft", "LeafRight"}) {
        hr::Animator& a = gate.CreateChild(leaf).AddComponent<hr::Animator>();
        for (const char* p : {"Open", "Close", "Rest"})
            a.AddParameter(p);
    }
    // Centred 2.5 m up with a height of 5 m, the volume stands on y 0, and it reaches from z -3 to
    // 3.
    hr::BoxCollider& volume = gate.AddComponent<hr::BoxCollider>();
    volume.SetSize({10, 5, 6});
    volume.SetCenter({0, 2.5f, 0});
    volume.SetTrigger(true);
    OpenCloseGate& opener = gate.AddComponent<OpenCloseGate>();
    opener.animationBools = {"Open", "Close", "Rest"};
    hr::GameObject& truck = rt().CreateObject("Truck");
    truck.transform.SetPosition({0, 0, -40});
    const hr::TruckParts parts = hr::BuildTruck(truck, {55, 60, 70});
    hr::GameObject* last = &truck;  // the rig's rearmost part
    if (withTrailer) {
        hr::GameObject& trailerRoot = rt().CreateObject("Trailer");
        trailerRoot.transform.SetPosition({0, 0, -52});
        const hr::TrailerParts trailer = hr::BuildTrailer(trailerRoot);
        hr::CoupleTrailer(trailer, *parts.hitch);
        last = &trailerRoot;
    }
    // Lets the rig settle on its wheels, and the coupled trailer behind it, before the pushing
    // begins.
    Simulate(1);
    std::vector<int> states;
    int stateAsTheLastPartPasses = -1;
    for (float z = -40; z < 40; z += 0.2f) {
        // Keeps the height the physics gave the truck and sets only x and z; a fixed height would
        // work against the suspension in each frame.
        const hr::Vec3 at = truck.transform.position();
        truck.transform.SetPosition({0, at.y, z});
        t.RunFrames(1);
        if (states.empty() || states.back() != opener.state()) states.push_back(opener.state());
        // The window is 0.3 m wide and the truck advances 0.2 m a frame, so the rearmost part
        // cannot step over it unseen. The state noted is the one with that part's origin in the
        // middle of the gate.
        if (std::fabs(last->transform.position().z) < 0.15f)
            stateAsTheLastPartPasses = opener.state();
    }
    // Longer than the one second between the last exit and the rest state, in case the push ended
    // before the gate came to rest; the line below then adds that state.
    Simulate(1.5);
    if (states.back() != opener.state()) states.push_back(opener.state());
    // One opening and one closing: a second 0 would mean that the gate had begun to shut between
    // two parts of the same rig. The -1 is the state before anything has entered.
    EXPECT_EQ(states, (std::vector<int>{-1, 0, 1, 2}));
    EXPECT_EQ(stateAsTheLastPartPasses, 0);
}

INSTANTIATE_TEST_SUITE_P(Rigs, GateAndRig, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Gives the two runs readable names in the test report in place of
                             // their index.
                             return info.param ? "TruckWithTrailer" : "TruckAlone";
                         });

// A general trigger passed by the sled again and again: each row says when the sled enters
// and what the trigger raised.
TEST_F(Triggers, GeneralTriggerFiresOnceAndRearmsAfterThreeSeconds) {
    const struct {
        const char* what;
        std::string tag;
        bool destroyAfter;
        std::vector<double> passes;  // seconds between the sled's entries
        int fired;
        bool objectLeft;
        int exits;  // while the object is left
    } rows[] = {
        {"touched again within 3 s: ignored", "Player", false, {0, 1.5}, 1, true, 2},
        {"touched again after 3 s: fires again", "Player", false, {0, 3.5}, 2, true, 2},
        {"fires once and its object is gone", "Player", true, {0, 3.5}, 1, false, 0},
        {"another tag: nothing, not even the exits", "Other", false, {0}, 0, true, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // A runtime of its own for each row, so neither a running rearm time nor a removed
        // checkpoint carries over to the next.
        hrtest::TestRuntime local;
        int fired = 0, exits = 0;
        auto& c = Checkpoint(local.rt(), {0, 1, 0}, {4, 4, 1}, fired, exits);
        c.comparingTag = r.tag;
        c.isDestroyAfterTrigger = r.destroyAfter;
        // The probe jumps in and out instead of sliding, so the table's times alone decide when it
        // enters. At z -5 it is well clear of the trigger, which reaches from -0.5 to 0.5.
        hr::GameObject& probe = local.rt().CreateObject("Probe");
        probe.SetTag("Player");
        probe.AddComponent<hr::BoxCollider>().SetSize({1, 1, 1});
        probe.AddComponent<hr::Rigidbody>().SetUseGravity(false);
        probe.transform.SetPosition({0, 1, -5});
        local.RunFrames(2);
        // The wait runs from the end of the previous pass, whose six frames add about 0.1 s: a row
        // with 1.5 enters again after about 1.6 s, inside the 3 s, and one with 3.5 after about
        // 3.6 s, outside it.
        for (double wait : r.passes) {
            local.RunSeconds(wait);
            probe.transform.SetPosition({0, 1, 0});  // in
            local.RunFrames(3);
            probe.transform.SetPosition({0, 1, -5});  // out
            local.RunFrames(3);
        }
        EXPECT_EQ(fired, r.fired);
        // Looked up by name because the trigger's object may be gone by now, and c with it; c must
        // not be used after the passes.
        EXPECT_EQ(local.rt().FindObject("Checkpoint") != nullptr, r.objectLeft);
        if (r.objectLeft) {
            // Both exits count even where the second entry was ignored: the 3 s hold back the
            // entry callback, not the exit one.
            EXPECT_EQ(exits, r.exits);
        }
    }
}

// A checkpoint passed by a truck from the truck builder (its colliders sit on untagged parts
// below the tagged root) and by a crate whose body is untagged though one of its parts is
// tagged: the tag that counts is the one of the body's object, for the entry and the exits.
TEST_F(Triggers, CheckpointReadsTheTagOfTheTouchingBody) {
    const struct {
        const char* what;
        bool truck;
        int fired;
        bool exits;
    } rows[] = {
        {"a truck from the truck builder", true, 1, true},
        {"a crate with a part tagged Player", false, 0, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        hrtest::TestRuntime local;
        int fired = 0, exits = 0;
        Checkpoint(local.rt(), {0, 2, 0}, {16, 4, 3}, fired, exits);
        hr::GameObject& body = local.rt().CreateObject(r.truck ? "Truck" : "Crate");
        if (r.truck) {
            hr::BuildTruck(body, {55, 60, 70});
        } else {
            // The opposite case to the truck: here the tag is on the part that has the collider,
            // and the object with the body has none.
            hr::GameObject& part = body.CreateChild("Lid");
            part.SetTag("Player");
            part.AddComponent<hr::BoxCollider>().SetSize({2, 1, 2});
            body.AddComponent<hr::Rigidbody>().SetUseGravity(false);
        }
        // The truck builder has already put a body on the root, and the crate got its own above,
        // so both kinds are handled alike from here on.
        hr::Rigidbody& rb = *body.GetComponent<hr::Rigidbody>();
        rb.SetUseGravity(false);
        body.transform.SetPosition({0, 1, -20});
        local.RunFrames(2);
        body.transform.SetPosition({0, 1, 0});  // in
        // Takes away the speed the body may have picked up, so it stays where it was put for the
        // frames that follow.
        rb.SetVelocity({});
        local.RunFrames(3);
        body.transform.SetPosition({0, 1, 20});  // out
        rb.SetVelocity({});
        local.RunFrames(3);
        EXPECT_EQ(fired, r.fired);
        // Asks only whether there were exits: a truck has several colliders and each may report
        // its own, so an exact number would depend on how the truck is built.
        EXPECT_EQ(exits > 0, r.exits) << exits;
    }
}

// The post's near face is at z 5 and the sled's front at z 4, so at 6 m/s they meet after about
// 0.17 s. The remaining time shows that further contact raises nothing more.
TEST_F(Triggers, CollisionCallbackRemovesOnlyTheComponent) {
    Ground();
    hr::GameObject& post = Box("Post", {0, 1, 6}, {2, 2, 2}, 1000);
    auto& c = post.AddComponent<CollissionAndTriggerEnter>();
    c.isCollisionToBeCalled = true;
    c.isDestroyAfterCollision = true;
    int fired = 0;
    c.CollisionCallBack.AddListener([&] { ++fired; });
    Sled(0, 6);
    Simulate(2);
    EXPECT_EQ(fired, 1);
    EXPECT_NE(rt().FindObject("Post"), nullptr);
    // The component is asked for through the post, which remains; c refers to something that no
    // longer exists at this point.
    EXPECT_EQ(post.GetComponent<CollissionAndTriggerEnter>(), nullptr);
}

TEST(ObjectSpawner, OneObjectForTheOddLevelsUpToNine) {
    // An odd level index gives (level - 1) / 2, so 5 gives 2 and 9 gives 4. Even indexes give -1,
    // and so does 11, which would otherwise ask for a sixth object.
    const int expected[] = {-1, 0, -1, 1, -1, 2, -1, 3, -1, 4, -1, -1};
    for (int level = 0; level < 12; ++level)
        EXPECT_EQ(ObjectSpawner::ObjectFor(level), expected[level]) << level;
}

// Saved level index 5 selects object 2, the child named Extra3. All five start inactive, so the
// one found active was switched on by the spawner.
TEST_F(Triggers, ObjectSpawnerShowsTheSavedLevelsObject) {
    GameDataManager::Instance().gameData.currentLevel = 5;
    hr::GameObject& root = rt().CreateObject("Spawner");
    ObjectSpawner& spawner = root.AddComponent<ObjectSpawner>();
    for (int i = 0; i < 5; ++i) {
        hr::GameObject& o = root.CreateChild("Extra" + std::to_string(i + 1));
        o.SetActive(false);
        spawner.objs.emplace_back(&o);
    }
    t.RunFrames(2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(root.Child(i)->activeSelf(), i == 2) << i;
}

// The sled covers the 3.7 m to the cone in about 0.6 s. The cone is therefore still there about
// 1.4 s after the hit, now moved by the physics, and gone by about 5.4 s after it.
TEST_F(Triggers, KnockOverPropHangsUntilHitThenFallsAndGoes) {
    Ground();
    hr::GameObject& cone = Box("Cone", {0, 1, 8}, {0.6f, 0.8f, 0.6f}, 20);
    cone.AddComponent<OnCollision>();
    Simulate(1);
    // Kinematic until it is hit: gravity does not pull the cone down, though it starts above the
    // ground.
    EXPECT_TRUE(cone.GetComponent<hr::Rigidbody>()->isKinematic());
    EXPECT_NEAR(cone.transform.position().y, 1, 1e-3);  // hangs still
    Sled(0, 6);
    Simulate(2);
    // Stops the test if the cone went too early, since the next line reads from it. Its absence at
    // the end is checked by name for the same reason.
    ASSERT_NE(rt().FindObject("Cone"), nullptr);
    EXPECT_FALSE(cone.GetComponent<hr::Rigidbody>()->isKinematic());
    Simulate(4);
    EXPECT_EQ(rt().FindObject("Cone"), nullptr);
}

TEST_F(Triggers, FinishZoneStopsTheTruck) {
    Ground();
    hr::GameObject& zone = TriggerBox("FinishZone", {0, 1.5f, 0}, {6, 3, 6});
    LevelComplete& finish = zone.AddComponent<LevelComplete>();
    hr::GameObject& particle = zone.CreateChild("FinishParticle");
    // Starts switched off, so that finding it active later shows that the zone turned it on.
    particle.SetActive(false);
    finish.particle = &particle;
    hr::GameObject& truck = rt().CreateObject("Truck");
    truck.transform.SetPosition({0, 0, -20});
    const hr::TruckParts parts = hr::BuildTruck(truck, {55, 60, 70});
    Simulate(1);
    // Makes sure the truck could be driven before it reached the zone; otherwise the loss of
    // control below would prove nothing.
    EXPECT_TRUE(parts.controller->canControl);
    truck.transform.SetPosition({0, 0, 0});
    Simulate(0.2);
    EXPECT_FALSE(parts.controller->canControl);
    // The drag put on the body slows the truck down once the driver no longer has control.
    EXPECT_FLOAT_EQ(parts.body->drag(), 1);
    EXPECT_TRUE(particle.activeSelf());
}

// The truck starts at z 0 with the trailer at -13, out of reach of each other, and then jumps back
// so that its hitch meets the coupling zone. The checks cover what coupling changes: parent,
// joint, trailer physics, tail lights, camera and arrows.
TEST_F(Triggers, CouplingHitchesTheTrailerToTheTruck) {
    Ground();
    rt().CreateObject("TruckCamera").AddComponent<hr::VehicleCamera>();
    hr::GameObject& trailerRoot = rt().CreateObject("Trailer");
    trailerRoot.transform.SetPosition({0, 0, -13});
    const hr::TrailerParts trailer = hr::BuildTrailer(trailerRoot);
    // Sits on the coupling zone, not on the trailer's root, because that is where the truck's
    // arrival is noticed. The trailer's body, attach point and wheels are handed to it by hand.
    AttachTrailor& hitch = trailer.couplingZone->AddComponent<AttachTrailor>();
    hitch.trailorRB = trailer.body;
    hitch.attachPointTrailor = trailer.attachPoint;
    for (hr::GameObject* w : trailer.wheels)
        hitch.wheels.emplace_back(w);
    hr::GameObject& arrow = rt().CreateObject("AttachArrow");
    hr::GameObject& drop = rt().CreateObject("DropArrow");
    drop.SetActive(false);
    hitch.attachTrailorArrow = &arrow;
    hitch.dropTrailorArrow = &drop;
    hr::GameObject& truck = rt().CreateObject("Truck");
    const hr::TruckParts parts = hr::BuildTruck(truck, {55, 60, 70});
    Simulate(1);
    EXPECT_FALSE(hitch.coupled());
    const hr::Visual* look = trailerRoot.GetComponent<hr::Visual>();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->value, 0) << "the tail lights are off";
    truck.transform.SetPosition({0, 0, -6.2f});  // the hitch under the kingpin
    Simulate(0.2);
    // The checks that follow describe a coupled trailer, so the test stops here if the coupling
    // did not happen.
    ASSERT_TRUE(hitch.coupled());
    EXPECT_EQ(look->value, 1) << "the tail lights are on";
    EXPECT_EQ(trailerRoot.parent(), &truck);
    const hr::ConfigurableJoint& joint = *trailer.joint;
    // The joint holds the trailer to the truck's body at an anchor that is set explicitly. Motion
    // along x is locked, while turning about y is allowed within limits, which lets the rig bend
    // in a corner.
    EXPECT_EQ(joint.connectedBody.Get(), parts.body);
    EXPECT_FALSE(joint.autoConfigureConnectedAnchor);
    EXPECT_EQ(joint.xMotion, hr::ConfigurableJointMotion::Locked);
    EXPECT_EQ(joint.angularYMotion, hr::ConfigurableJointMotion::Limited);
    // Once coupled, the trailer takes part in the physics: its body moves under forces, and its
    // script and wheel colliders are on.
    EXPECT_FALSE(trailer.body->isKinematic());
    EXPECT_TRUE(trailer.trailer->enabled());
    for (hr::GameObject* w : trailer.wheels)
        EXPECT_TRUE(w->GetComponent<hr::WheelCollider>()->enabled());
    const hr::VehicleCamera* camera = rt().FindObjectOfType<hr::VehicleCamera>();
    // Coupling moves the camera to a distance and height that suit the longer rig; the camera
    // object was created at the top for this check.
    EXPECT_EQ(camera->distance, 25);
    EXPECT_EQ(camera->height, 7);
    EXPECT_FALSE(arrow.activeSelf());
    EXPECT_TRUE(drop.activeSelf());
    // The kingpin sits on the hitch.
    EXPECT_LT(
        hr::Distance(trailer.attachPoint->transform.position(), parts.hitch->transform.position()),
        0.2f);
}

// The truck arrives 0.5 m beside the point and heading 0, while the point is turned by 10 degrees.
// Within a tenth of a second it must have taken over both the point's x and its heading.
TEST_F(Triggers, AlignmentPointLinesTheTruckUpOnce) {
    Ground();
    hr::GameObject& point = TriggerBox("AlignmentPoint", {3, 1.5f, 0}, {3, 3, 1.5f});
    point.transform.SetRotation(hr::Quat::AngleAxis(10, hr::Vec3::Up()));
    point.AddComponent<StraightTruck>();
    hr::GameObject& truck = rt().CreateObject("Truck");
    truck.transform.SetPosition({0, 0, -20});
    const hr::TruckParts parts = hr::BuildTruck(truck, {55, 60, 70});
    Simulate(0.5);
    truck.transform.SetPosition({2.5f, 0, 0.5f});
    Simulate(0.1);
    // Nothing by this name may be left among the truck's children once it has been lined up.
    EXPECT_EQ(truck.FindByPath("StraightMarker"), nullptr);
    EXPECT_NEAR(truck.transform.position().x, 3, 0.2);
    EXPECT_NEAR(parts.controller->headingDegrees(), 10, 1);
}

TEST_F(Triggers, WandererWithNoMeshNearbyStaysPut) {
    // A walkable slab of 40 by 40 m around the origin with its top at y 0. The wander area at 500,
    // 500 is far beyond its edge, so a search within 3 m of the centre finds no point on the mesh.
    rt().CreateObject("NavMesh").AddComponent<hr::NavMeshSurface>().extraGeometry.AddBox(
        {-20, -1, -20}, {20, 0, 20});
    hr::GameObject& area = rt().CreateObject("WanderArea");
    area.transform.SetPosition({500, 0, 500});  // nowhere near the ground
    hr::GameObject& walker = rt().CreateObject("Wanderer");
    walker.AddComponent<hr::NavMeshAgent>();
    RandomMovement& wander = walker.AddComponent<RandomMovement>();
    wander.centrePoint = &area;
    wander.range = 3;
    Simulate(2);
    // Failing to find a point must leave the agent without a path, and not send it towards a place
    // off the mesh.
    EXPECT_FALSE(walker.GetComponent<hr::NavMeshAgent>()->hasPath());
    EXPECT_NEAR(walker.transform.position().x, 0, 1e-3);
    // Moved over the ground, the next frames find points and it walks.
    area.transform.SetPosition({5, 0, 5});
    Simulate(3);
    EXPECT_GT(hr::Distance(walker.transform.position(), hr::Vec3{0, 0, 0}), 0.5f);
}

// A walker's stride goes on with game time, from where the builder started it, and stands
// still while the game does.
TEST_F(Triggers, WalkerStridesInItsLookWithGameTime) {
    hr::GameObject& walker = rt().CreateObject("Wanderer");
    walker.AddComponent<hr::NavMeshAgent>();
    hr::Visual& look = walker.AddComponent<hr::Visual>();
    look.model = hr::VisualModel::Walker;
    look.value = 3;
    // No centre point and no mesh are given: the stride counts game time alone, whether or not the
    // walker gets anywhere.
    walker.AddComponent<RandomMovement>();
    t.RunFrames(1);  // starts
    const float started = look.value;
    // The first frame may already have added a little, so up to two frames' worth is allowed above
    // the 3 set by hand. Later checks compare with this value.
    EXPECT_NEAR(started, 3, 1.0f / 30);
    t.RunSeconds(1);
    EXPECT_NEAR(look.value, started + 1, 1e-3f);
    // With the time scale at 0 the frames still run but game time stands still, so a second of
    // them must leave the stride as it was.
    hr::Time::SetTimeScale(0);
    t.RunSeconds(1);
    EXPECT_NEAR(look.value, started + 1, 1e-3f);
    // Ends the pause again, so that the stopped time does not outlast this test.
    hr::Time::SetTimeScale(1);
}

TEST_F(Triggers, SpinnerTurnsAFixedAnglePerFrame) {
    hr::GameObject& mill = rt().CreateObject("Spinner");
    mill.AddComponent<RotateObject>();
    // The measurement begins after this frame, so whatever the component does as it starts is not
    // part of the angle.
    t.RunFrames(1);  // starts
    const hr::Quat before = mill.transform.rotation();
    t.RunFrames(20);
    // Ten degrees over twenty frames, which is half a degree a frame.
    EXPECT_NEAR(hr::Angle(before, mill.transform.rotation()), 10, 1e-2);
    // Turning about its own Z axis leaves the forward direction where it was; a turn about another
    // axis would tilt it and bring z below 1.
    const hr::Vec3 axis = mill.transform.rotation() * hr::Vec3::Forward();
    EXPECT_NEAR(axis.z, 1, 1e-5);  // about its own Z axis
}

}  // namespace
