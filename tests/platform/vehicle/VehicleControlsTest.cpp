// The controls record belongs to one scene: what was held when a scene ended (a pedal, the
// steering) is gone in the next, while a script's `drive` override stays until `drive off`.
#include <gtest/gtest.h>

#include <cmath>

#include "VehicleFixture.h"
#include "platform/vehicle/VehicleControls.h"

namespace {

using hrtest::VehicleTest;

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
