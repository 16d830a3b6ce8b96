// Trucks on the road: engine, gears, brakes, reverse, steering, player control, garage bars.
#include "VehicleFixture.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/vehicle/WheelCollider.h"

namespace {

using hr::Vec3;
using hrtest::VehicleTest;

TEST_F(VehicleTest, AcceleratesToTopSpeedBrakesToAStopAndReversesWhenTheBrakeIsHeld) {
    SetUpTruck();
    const float top = truck.controller->tuning.topSpeedKmh;
    Drive(1);
    float fastest = 0;
    const double reached = Until(
        [&] {
            fastest = std::max(fastest, Kmh());
            return Kmh() > top - 2;
        },
        90);
    EXPECT_GT(reached, 0) << "fastest " << fastest;
    EXPECT_GT(truck.controller->gear(), 3);
    Simulate(10);
    EXPECT_NEAR(Kmh(), top, 2);                      // the governor holds it there
    EXPECT_LT(std::fabs(Pos().x), 0.05f * Pos().z);  // straight on

    // Full brake: about the truck's brake deceleration, then it stands.
    Drive(0, 0, 1);
    const float from = Kmh() / 3.6f;
    const double stopped = Until([&] { return Kmh() < 0.5f; }, 30);
    ASSERT_GT(stopped, 0);
    EXPECT_NEAR(from / stopped, truck.controller->tuning.brakeDeceleration, 1.5);
    // Still holding the brake at a standstill: it backs up, no faster than reverse allows.
    const double backing = Until([&] { return Kmh() < -3; }, 5);
    EXPECT_GT(backing, 0);
    EXPECT_EQ(truck.controller->gear(), -1);
    Simulate(20);
    EXPECT_NEAR(Kmh(), -truck.controller->tuning.reverseTopSpeedKmh, 1.5);
    // The throttle brakes while reversing, then drives forwards again.
    Drive(1);
    EXPECT_GT(Until([&] { return Kmh() > 3; }, 10), 0);
    EXPECT_EQ(truck.controller->gear(), 1);
}

TEST_F(VehicleTest, TurnsTighterAtLowSpeed) {
    SetUpTruck();
    // Turning radius with full right lock at a speed held by the throttle.
    auto radiusAt = [&](float kmh) {
        truck.root->transform.SetPositionAndRotation({0, 0, 0}, {});
        truck.body->SetVelocity({0, 0, kmh / 3.6f});
        truck.body->SetAngularVelocity({});
        Drive(0.3f, 1);
        Simulate(3);
        const float yawRate = truck.body->angularVelocity().y;  // rad/s
        return std::fabs(truck.body->velocity().Length() / yawRate);
    };
    const float slow = radiusAt(15), fast = radiusAt(70);
    EXPECT_GT(truck.body->angularVelocity().y, 0);  // steering right turns right
    EXPECT_LT(slow, 15);
    EXPECT_GT(fast, 2 * slow);
}

// The engine's loop is heard from 0.6 of its speed at idle, faster as the engine revs, and
// back at idle once the truck has stopped.
TEST_F(VehicleTest, TheEngineSoundsPitchFollowsTheRevolutions) {
    SetUpTruck();
    hr::AudioSource& engine =
        truck.root->CreateChild("EngineSound").AddComponent<hr::AudioSource>();
    truck.controller->engineSound = &engine;
    Simulate(0.5);
    EXPECT_NEAR(engine.pitch, 0.6f, 1e-4f);
    Drive(1);
    float highest = 0;
    for (int i = 0; i < 40; ++i) {
        Simulate(0.1);
        highest = std::max(highest, engine.pitch);
        EXPECT_NEAR(engine.pitch, 0.6f + 1.1f * truck.controller->engineLoad(), 1e-5f);
    }
    EXPECT_GT(highest, 1.0f);
    EXPECT_LE(highest, 1.7f);
    Drive(0, 0, 1);
    ASSERT_GE(Until([&] { return std::fabs(Kmh()) < 0.5f; }, 20), 0);
    Simulate(0.2);
    EXPECT_NEAR(engine.pitch, 0.6f, 0.05f);
}

TEST_F(VehicleTest, WithoutPlayerControlItCoastsAndBrakesToRest) {
    SetUpTruck();
    Simulate(1);
    truck.body->SetVelocity({0, 0, 50 / 3.6f});
    truck.controller->canControl = false;
    Simulate(0.1);
    Drive(1, 1);  // ignored
    EXPECT_GT(Until([&] { return std::fabs(Kmh()) < 0.3f; }, 15), 0);
    const Vec3 rest = Pos();
    Simulate(5);
    EXPECT_LT(hr::Distance(Pos(), rest), 0.05f);
    EXPECT_LT(std::fabs(rest.x), 0.5f);  // the held steering did not reach the wheels
}

struct BarsCase {
    const char* name;
    hr::TruckStats low, high;
    std::function<float(VehicleTest&)> measure;  // larger is better
    friend void PrintTo(const BarsCase& c, std::ostream* os) { *os << c.name; }
};

class GarageBars : public VehicleTest, public ::testing::WithParamInterface<BarsCase> {};

TEST_P(GarageBars, AHigherBarDrivesBetter) {
    SetUpTruck(GetParam().low);
    const float low = GetParam().measure(*this);
    t.Boot();
    SetUpTruck(GetParam().high);
    const float high = GetParam().measure(*this);
    EXPECT_GT(high, low * 1.1f);
}

INSTANTIATE_TEST_SUITE_P(Bars, GarageBars,
                         ::testing::Values(
                             // speed: km/h after a minute flat out
                             BarsCase{"Speed",
                                      {40, 60, 70},
                                      {90, 60, 70},
                                      [](VehicleTest& v) {
                                          v.Drive(1);
                                          v.Simulate(60);
                                          return v.Kmh();
                                      }},
                             // brakes: the inverse of the stopping distance from 60 km/h
                             BarsCase{"Brakes",
                                      {55, 20, 70},
                                      {55, 90, 70},
                                      [](VehicleTest& v) {
                                          v.Simulate(1);
                                          v.truck.body->SetVelocity({0, 0, 60 / 3.6f});
                                          v.Drive(0, 0, 1);
                                          const float start = v.Pos().z;
                                          v.Simulate(0.1);
                                          v.Until([&] { return v.Kmh() < 0.5f; }, 10);
                                          return 1 / (v.Pos().z - start);
                                      }},
                             // control: heading turned in 3 s at 20 km/h with full lock
                             BarsCase{"Control",
                                      {55, 60, 20},
                                      {55, 60, 100},
                                      [](VehicleTest& v) {
                                          v.Simulate(1);
                                          v.truck.body->SetVelocity({0, 0, 20 / 3.6f});
                                          v.Drive(0.3f, 1);
                                          v.Simulate(3);
                                          return v.truck.controller->headingDegrees();
                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleTest, AWheelWithNoBodyDoesNothingWithOneErrorLine) {
    Ground();
    hr::GameObject& cart = rt().CreateObject("Cart");
    hr::GameObject& wheel = cart.CreateChild("LooseWheel");
    wheel.transform.SetLocalPosition({0, 0.6f, 0});
    wheel.AddComponent<hr::WheelCollider>();
    Simulate(1);
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 1);
    EXPECT_EQ(t.log().Count("Vehicle: wheel 'Cart/LooseWheel' has no rigid body"), 1);
    EXPECT_FALSE(wheel.GetComponent<hr::WheelCollider>()->isGrounded());
}

}  // namespace
