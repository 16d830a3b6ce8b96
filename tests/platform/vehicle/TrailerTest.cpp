// The coupled trailer: on its hitch at any speed, backing up, a jackknife stopped by the
// joint's limits; and a drive that comes out the same every run.
#include "VehicleFixture.h"

#include <cmath>

#include "platform/physics/ConfigurableJoint.h"
#include "platform/vehicle/Trailer.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/WheelCollider.h"

namespace {

using hr::Vec3;
using hrtest::VehicleTest;

float Gap(const hr::TruckParts& truck, const hr::TrailerParts& trailer) {
    return hr::Distance(truck.hitch->transform.position(),
                        trailer.attachPoint->transform.position());
}

// The trailer's heading relative to the truck's, degrees in -180..180.
float Articulation(const hr::TruckParts& truck, const hr::TrailerParts& trailer) {
    const float d = trailer.root->transform.eulerAngles().y - truck.root->transform.eulerAngles().y;
    return std::fmod(d + 540.0f, 360.0f) - 180.0f;
}

TEST_F(VehicleTest, CouplingJoinsTheTrailerOnTheHitchAndWakesItsWheels) {
    SetUpTruck();
    CoupleTrailerBehind();
    EXPECT_EQ(trailer.root->parent(), truck.root);
    EXPECT_TRUE(trailer.trailer->enabled());
    EXPECT_FALSE(trailer.body->isKinematic());
    EXPECT_EQ(trailer.trailer->tractor(), truck.controller);
    Simulate(2);
    EXPECT_LT(Gap(truck, trailer), 0.05f);
    for (hr::GameObject* w : trailer.wheels)
        EXPECT_TRUE(w->GetComponent<hr::WheelCollider>()->isGrounded()) << w->name();
    EXPECT_NEAR(trailer.root->transform.position().y, 0, 0.1f);  // standing on its wheels
}

TEST_F(VehicleTest, TrailerStaysOnTheHitchThroughAFullCircleAtTopSpeed) {
    SetUpTruck();
    CoupleTrailerBehind();
    Simulate(1);
    const Vec3 v{0, 0, truck.controller->tuning.topSpeedKmh / 3.6f};
    truck.body->SetVelocity(v);
    trailer.body->SetVelocity(v);
    // As much lock as the tyres hold at top speed: a circle about 200 m across.
    Drive(1, 0.3f);
    t.RunFrames(1);
    float worst = 0, turned = 0, last = truck.controller->headingDegrees(), slowest = 1e9f;
    const double took = Until(
        [&] {
            worst = std::max(worst, Gap(truck, trailer));
            slowest = std::min(slowest, Kmh());
            const float h = truck.controller->headingDegrees();
            turned += std::fmod(h - last + 540.0f, 360.0f) - 180.0f;
            last = h;
            return turned >= 360;
        },
        60);
    EXPECT_GT(took, 0);
    EXPECT_LT(worst, 0.05f);
    EXPECT_GT(slowest, truck.controller->tuning.topSpeedKmh - 5);  // at top speed all the way
    EXPECT_NEAR(truck.root->transform.up().y, 1, 0.05f);           // both still on their wheels
    EXPECT_NEAR(trailer.root->transform.up().y, 1, 0.05f);
}

TEST_F(VehicleTest, BackingUpWithATrailerWorksAndAJackknifeStopsAtTheJointLimit) {
    SetUpTruck();
    CoupleTrailerBehind();
    Simulate(1);
    // Straight back: the trailer goes first, in line.
    Drive(0, 0, 1);
    Simulate(8);
    EXPECT_LT(Kmh(), -3);
    EXPECT_LT(std::fabs(Articulation(truck, trailer)), 5);
    EXPECT_LT(trailer.root->transform.position().z, -12);
    // Backing with full lock folds the pair until the joint's yaw limit holds it.
    Drive(0, 1, 1);
    float widest = 0;
    Until(
        [&] {
            widest = std::max(widest, std::fabs(Articulation(truck, trailer)));
            return false;
        },
        25);
    EXPECT_GT(widest, trailer.joint->angularYLimit - 5);
    EXPECT_LT(widest, trailer.joint->angularYLimit + 2);
    EXPECT_LT(Gap(truck, trailer), 0.05f);
}

// Twenty seconds of the same scripted drive, as a fingerprint of the world.
std::uint64_t DriveHash() {
    struct Run : VehicleTest {
        void TestBody() override {}
    } run;
    run.SetUpTruck();
    run.CoupleTrailerBehind();
    const float script[][3] = {{1, 0, 0}, {1, 0.6f, 0}, {0.5f, -1, 0}, {0, 0, 1}, {0, 0.4f, 1}};
    for (const auto& s : script) {
        run.Drive(s[0], s[1], s[2]);
        run.Simulate(4);
    }
    return run.world().Hash();
}

TEST(DriveDeterminism, TheSameDriveGivesTheSameHash) {
    const std::uint64_t first = DriveHash();
    EXPECT_EQ(DriveHash(), first);
}

TEST_F(VehicleTest, FollowCameraSitsBehindAndAboveAndRestartsBehindTheTarget) {
    SetUpTruck();
    hr::GameObject& camObject = rt().CreateObject("Camera");
    auto& cam = camObject.AddComponent<hr::VehicleCamera>();
    cam.target = truck.root;
    cam.distance = 25;
    cam.height = 7;
    Simulate(0.5);
    const Vec3 p = camObject.transform.position();
    EXPECT_NEAR(p.z, -25, 0.5f);
    EXPECT_NEAR(p.y, 7, 0.2f);
    EXPECT_GT(camObject.transform.forward().z, 0.8f);  // looking at the truck
    // Turn the truck around by code: the camera eases after it, RestartFollowing jumps.
    truck.root->transform.SetPositionAndRotation({100, 0, 0}, hr::Quat::Euler(0, 90, 0));
    Simulate(0.1);
    EXPECT_GT(hr::Distance(camObject.transform.position(), {75, 7, 0}), 5);
    cam.RestartFollowing();
    Simulate(0.05);
    EXPECT_LT(hr::Distance(camObject.transform.position(), {75, 7, 0}), 0.5f);
}

}  // namespace
