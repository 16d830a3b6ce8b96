// The controls record and its input stage: whatever is pressed before a frame drives that
// frame's first fixed step; the ways of driving meet as the table below says; the record belongs
// to one scene: what was held when a scene ended (a pedal, the steering) is gone in the next,
// while a script's `drive` override stays until `drive off`.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "VehicleFixture.h"
#include "platform/vehicle/InputSchemes.h"
#include "platform/vehicle/VehicleControls.h"

namespace {

using hrtest::VehicleTest;
using Controls = hr::VehicleControls;

// A way of driving that holds what the test says: a keyboard, a pilot.
class Hand : public hr::ControlSource {
  public:
    std::optional<Controls> holds;
    std::optional<Controls> Held(float) override { return holds; }
};

// Registers a Hand for the length of a test.
class Registered {
  public:
    Registered(Hand& hand, hr::ControlRank rank) : hand_(hand) {
        hr::VehicleInput::Get().Add(hand, rank);
    }
    ~Registered() { hr::VehicleInput::Get().Remove(hand_); }
    Registered(const Registered&) = delete;
    Registered& operator=(const Registered&) = delete;

  private:
    Hand& hand_;
};

// The truck's controls in every fixed step, as it applied them.
class StepLog {
  public:
    explicit StepLog(hr::Runtime& rt, const hr::VehicleController& truck) : rt_(rt) {
        hook_ = rt.AddHook(hr::FixedStepStage::Contacts,
                           [this, &truck](double) { steps.push_back(truck.appliedControls()); });
    }
    ~StepLog() { rt_.RemoveHook(hook_); }
    StepLog(const StepLog&) = delete;
    StepLog& operator=(const StepLog&) = delete;
    std::vector<Controls> steps;

  private:
    hr::Runtime& rt_;
    int hook_ = 0;
};

// The on-screen accelerator and the throttle key, pressed between two frames, are both in the
// truck's controls in the very next fixed step, and let go, both are gone from the one after.
TEST_F(VehicleTest, APedalOrAKeyPressedDrivesTheFirstFixedStepOfItsFrame) {
    SetUpTruck();
    auto& touch = rt().CreateObject("Controls").AddComponent<hr::TouchSteering>();
    Hand keys;
    const Registered keyboard(keys, hr::ControlRank::Player);
    StepLog log(rt(), *truck.controller);
    t.RunSeconds(0.5);  // the truck settles on its wheels
    const struct {
        const char* what;
        std::function<void(bool)> press;
    } ways[] = {
        {"the on-screen accelerator", [&](bool down) { touch.throttleHeld = down; }},
        {"the throttle key",
         [&](bool down) {
             keys.holds = down ? std::optional<Controls>(Controls{1, 0, 0, 0}) : std::nullopt;
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        way.press(true);
        log.steps.clear();
        t.RunFrames(1);
        ASSERT_EQ(log.steps.size(), 1u) << "one fixed step a frame";
        EXPECT_EQ(log.steps[0].throttle, 1);
        way.press(false);
        t.RunFrames(1);
        EXPECT_EQ(log.steps[1].throttle, 0);
    }
}

// How the ways of driving meet. Before each row a test has written {0.5, 0, 0, 0} into the
// record; then the row's ways hold for a second (the on-screen arrow eases to full lock in
// 0.4 s), and then the pilot lets go where the row says.
struct Combination {
    const char* name = "";
    std::optional<Controls> keys = {};  // the keyboard
    const char* touch = "";  // the on-screen TOUCH controls held: Accel, Brake, Right, Hand
    std::optional<Controls> pilot = {};  // the autopilot
    bool pilotLetsGo = false;
    std::optional<Controls> drive = {};  // a script's `drive` line
    Controls read = {};                  // what the truck obeys in the end
    friend void PrintTo(const Combination& c, std::ostream* os) { *os << c.name; }
};

class Combinations : public VehicleTest, public ::testing::WithParamInterface<Combination> {};

TEST_P(Combinations, MeetInTheRecordTheTruckObeys) {
    const Combination& c = GetParam();
    auto& touch = rt().CreateObject("Controls").AddComponent<hr::TouchSteering>();
    const std::string held = c.touch;
    touch.throttleHeld = held.find('A') != std::string::npos;
    touch.brakeHeld = held.find('B') != std::string::npos;
    touch.rightHeld = held.find('R') != std::string::npos;
    touch.handbrakeHeld = held.find('H') != std::string::npos;
    Hand keys, pilot;
    keys.holds = c.keys;
    pilot.holds = c.pilot;
    const Registered keyboard(keys, hr::ControlRank::Player);
    std::optional<Registered> autopilot;
    autopilot.emplace(pilot, hr::ControlRank::Pilot);
    if (c.drive) hr::VehicleInput::Get().Override(*c.drive);
    hr::VehicleInput::Get().player = {0.5f, 0, 0, 0};
    t.RunSeconds(1);
    if (c.pilotLetsGo) {
        autopilot.reset();
        t.RunFrames(1);
    }
    EXPECT_EQ(hr::VehicleInput::Get().Read(), c.read);
    hr::VehicleInput::Get().ReleaseOverride();
}

constexpr Controls kLeftHalf{0, 0, -0.5f, 0};
constexpr Controls kFullLeftThrottle{1, 0, -1, 0};

INSTANTIATE_TEST_SUITE_P(
    Ways, Combinations,
    ::testing::Values(
        Combination{.name = "NothingHeldLeavesWhatATestWrote", .read = {0.5f, 0, 0, 0}},
        Combination{.name = "TheKeysAlone", .keys = kLeftHalf, .read = kLeftHalf},
        Combination{.name = "TheOnScreenControlsAlone", .touch = "BR", .read = {0, 1, 1, 0}},
        Combination{.name = "KeysAndOnScreenPedalsSumUp",
                    .keys = Controls{0, 0.4f, -0.5f, 0},
                    .touch = "AH",
                    .read = {1, 0.4f, -0.5f, 1}},
        Combination{.name = "TheSteerThatTurnsFurtherWins",
                    .keys = kLeftHalf,
                    .touch = "R",
                    .read = {0, 0, 1, 0}},
        Combination{.name = "ThePilotDrivesOverThePlayer",
                    .keys = kFullLeftThrottle,
                    .touch = "A",
                    .pilot = Controls{0, 1, 0.2f, 0},
                    .read = {0, 1, 0.2f, 0}},
        Combination{.name = "ThePilotLettingGoLeavesTheRecordAtRest",
                    .pilot = Controls{1, 0, 0.3f, 0},
                    .pilotLetsGo = true,
                    .read = {}},
        Combination{.name = "ThePilotLettingGoHandsTheTruckToThePlayer",
                    .keys = kLeftHalf,
                    .pilot = Controls{1, 0, 0.3f, 0},
                    .pilotLetsGo = true,
                    .read = kLeftHalf},
        Combination{.name = "AScriptsDriveLineWinsOverAll",
                    .keys = kFullLeftThrottle,
                    .touch = "A",
                    .pilot = Controls{0, 1, 0, 0},
                    .drive = Controls{0.2f, 0, 0.1f, 0},
                    .read = {0.2f, 0, 0.1f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A way of driving that throws is named in one error line; the others still drive.
TEST_F(VehicleTest, ASourceThatThrowsIsLoggedAndTheOthersStillDrive) {
    class Broken : public hr::ControlSource {
      public:
        std::optional<Controls> Held(float) override { throw std::runtime_error("no keys"); }
    } broken;
    hr::VehicleInput::Get().Add(broken, hr::ControlRank::Pilot);
    Hand keys;
    keys.holds = Controls{1, 0, 0, 0};
    const Registered keyboard(keys, hr::ControlRank::Player);
    t.RunFrames(1);
    EXPECT_EQ(hr::VehicleInput::Get().Read(), (Controls{1, 0, 0, 0}));
    EXPECT_EQ(t.log().Count("Exception in a control source: no keys"), 1);
    hr::VehicleInput::Get().Remove(broken);
}

TEST_F(VehicleTest, ASceneSwitchLeavesThePlayersRecordAtRest) {
    rt().RegisterScene("Yard", [](hr::Scene&) {});
    const hr::VehicleControls held{0.7f, 1, -0.4f, 0};
    hr::VehicleInput::Get().player = held;
    hr::VehicleInput::Get().Override({0.2f, 0, 0, 0});
    t.RunFrames(2);
    EXPECT_EQ(hr::VehicleInput::Get().player, held) << "a scene keeps its own record";

    rt().LoadScene("Yard");
    t.RunFrames(1);
    EXPECT_EQ(hr::VehicleInput::Get().player, hr::VehicleControls{});
    EXPECT_TRUE(hr::VehicleInput::Get().overridden());
    hr::VehicleInput::Get().ReleaseOverride();
}

// A truck of the new scene that nobody drives stands where it was put: the brake held at a
// standstill in the scene before would have backed it away.
TEST_F(VehicleTest, TheNextScenesTruckIsNotDrivenByTheLastScenesPedals) {
    rt().RegisterScene("Yard", [](hr::Scene&) {});
    hr::VehicleInput::Get().player = {0, 1, 0, 0};
    rt().LoadScene("Yard");
    t.RunFrames(1);
    SetUpTruck();
    Simulate(4);
    EXPECT_GE(truck.controller->gear(), 0);
    EXPECT_LT(std::fabs(Kmh()), 0.2f);
    EXPECT_LT(std::hypot(Pos().x, Pos().z), 0.5f);
}

}  // namespace
