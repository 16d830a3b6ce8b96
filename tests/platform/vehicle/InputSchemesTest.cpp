// The on-screen controls drive the player's controls record: what each scheme makes of held
// buttons, tilt and the wheel, over time; switched off they let go; left alone they leave the
// record to others; a truck obeys them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "VehicleFixture.h"
#include "platform/core/Time.h"
#include "platform/vehicle/InputSchemes.h"

namespace {

using hrtest::VehicleTest;

hr::VehicleControls Player() {
    return hr::VehicleInput::Get().player;
}

struct SchemeCase {
    const char* name;
    // Adds the scheme to `panel` and sets what is held; then `seconds` of frames run.
    std::function<void(hr::GameObject& panel)> hold;
    double seconds;
    hr::VehicleControls expected;  // within 0.02
    friend void PrintTo(const SchemeCase& c, std::ostream* os) { *os << c.name; }
};

class Schemes : public VehicleTest, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(Schemes, WriteThePlayersRecord) {
    hr::GameObject& panel = rt().CreateObject("Controls");
    GetParam().hold(panel);
    t.RunSeconds(GetParam().seconds);
    const hr::VehicleControls got = Player(), want = GetParam().expected;
    EXPECT_NEAR(got.throttle, want.throttle, 0.02f);
    EXPECT_NEAR(got.brake, want.brake, 0.02f);
    EXPECT_NEAR(got.steer, want.steer, 0.02f);
    EXPECT_NEAR(got.handbrake, want.handbrake, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Schemes,
    ::testing::Values(
        SchemeCase{"TouchPedalsAndRightArrowAfterATenthOfASecond",
                   [](hr::GameObject& p) {
                       auto& s = p.AddComponent<hr::TouchSteering>();
                       s.throttleHeld = s.rightHeld = true;
                   },
                   0.1,
                   {1, 0, 0.25f, 0}},  // 2.5 lock a second
        SchemeCase{"TouchLeftArrowHeldLong",
                   [](hr::GameObject& p) {
                       auto& s = p.AddComponent<hr::TouchSteering>();
                       s.brakeHeld = s.leftHeld = s.handbrakeHeld = true;
                   },
                   1,
                   {0, 1, -1, 1}},
        SchemeCase{"TouchBothArrowsGoStraight",
                   [](hr::GameObject& p) {
                       auto& s = p.AddComponent<hr::TouchSteering>();
                       s.leftHeld = s.rightHeld = true;
                   },
                   1,
                   {0, 0, 0, 0}},
        SchemeCase{"TiltInsideTheDeadZone",
                   [](hr::GameObject& p) { p.AddComponent<hr::TiltSteering>().tiltDegrees = 2; },
                   0.1,
                   {0, 0, 0, 0}},
        SchemeCase{"TiltHalfwayRight",
                   [](hr::GameObject& p) {
                       p.AddComponent<hr::TiltSteering>().tiltDegrees = 16.5f;  // (16.5-3)/27
                   },
                   0.1,
                   {0, 0, 0.5f, 0}},
        SchemeCase{"TiltPastFullLeft",
                   [](hr::GameObject& p) { p.AddComponent<hr::TiltSteering>().tiltDegrees = -50; },
                   0.1,
                   {0, 0, -1, 0}},
        SchemeCase{"TiltThatIsNotANumberGoesStraight",
                   [](hr::GameObject& p) { p.AddComponent<hr::TiltSteering>().tiltDegrees = NAN; },
                   0.1,
                   {0, 0, 0, 0}},
        SchemeCase{"WheelTurnedAThirdRight",
                   [](hr::GameObject& p) {
                       auto& s = p.AddComponent<hr::WheelSteering>();
                       s.wheelHeld = true;
                       s.Turn(90);
                   },
                   0.5,
                   {0, 0, 1.0f / 3, 0}},
        SchemeCase{"WheelTurnedPastItsStop",
                   [](hr::GameObject& p) {
                       auto& s = p.AddComponent<hr::WheelSteering>();
                       s.wheelHeld = true;
                       s.Turn(-200);
                       s.Turn(-200);
                   },
                   0.1,
                   {0, 0, -1, 0}},
        SchemeCase{"WheelLetGoTurnsBack",
                   [](hr::GameObject& p) {
                       auto& s = p.AddComponent<hr::WheelSteering>();
                       s.wheelHeld = true;
                       s.Turn(270);
                       s.wheelHeld = false;  // 540°/s back: halfway after a quarter second
                   },
                   0.25,
                   {0, 0, 0.5f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleTest, ArrowsEaseBackToTheMiddleAndASchemeSwitchedOffLetsGo) {
    hr::GameObject& panel = rt().CreateObject("Controls");
    auto& touch = panel.AddComponent<hr::TouchSteering>();
    touch.throttleHeld = touch.rightHeld = true;
    t.RunSeconds(1);
    EXPECT_NEAR(Player().steer, 1, 1e-4f);
    touch.rightHeld = false;
    t.RunFrames(6);  // a tenth of a second back at 4 a second
    EXPECT_NEAR(Player().steer, 0.6f, 0.02f);
    // The panel changes while the pedal is held: nothing stays pressed from the next frame on.
    panel.SetActive(false);
    t.RunFrames(1);
    EXPECT_EQ(Player(), hr::VehicleControls{});
}

// Nothing held, a scheme leaves the record to the keyboard, the autopilot or a script; let go,
// it writes the record at rest once and then leaves it again.
TEST_F(VehicleTest, ASchemeLeftAloneLeavesTheRecordToOthers) {
    hr::GameObject& panel = rt().CreateObject("Controls");
    auto& touch = panel.AddComponent<hr::TouchSteering>();
    hr::VehicleInput::Get().player.throttle = 0.5f;
    t.RunSeconds(0.2);
    EXPECT_EQ(Player().throttle, 0.5f);
    EXPECT_FALSE(touch.inUse());
    touch.brakeHeld = true;
    t.RunFrames(2);
    EXPECT_EQ(Player(), (hr::VehicleControls{0, 1, 0, 0}));
    EXPECT_TRUE(touch.inUse());
    touch.brakeHeld = false;
    t.RunFrames(1);
    EXPECT_EQ(Player(), hr::VehicleControls{});
    hr::VehicleInput::Get().player.steer = 0.3f;
    t.RunFrames(3);
    EXPECT_EQ(Player().steer, 0.3f);
    // Switched off while nobody uses it, it does not touch the record either.
    panel.SetActive(false);
    t.RunFrames(1);
    EXPECT_EQ(Player().steer, 0.3f);
}

TEST_F(VehicleTest, ControlsAnswerWhileGameTimeStandsStill) {
    hr::GameObject& panel = rt().CreateObject("Controls");
    auto& touch = panel.AddComponent<hr::TouchSteering>();
    touch.leftHeld = true;
    hr::Time::SetTimeScale(0);
    t.RunSeconds(0.2);
    EXPECT_NEAR(Player().steer, -0.5f, 0.02f);
}

TEST_F(VehicleTest, TheTruckObeysTheOnScreenControls) {
    SetUpTruck();
    hr::GameObject& panel = rt().CreateObject("Controls");
    auto& wheel = panel.AddComponent<hr::WheelSteering>();
    wheel.throttleHeld = wheel.wheelHeld = true;
    wheel.Turn(-270);  // full left
    Simulate(6);
    EXPECT_GT(Kmh(), 10);
    EXPECT_LT(Pos().x, -3);  // turned left
}

}  // namespace
