// The PhysicsYard drive of tests/scenarios, run in process: it passes, and it ends in the same
// world every time, in a fresh runtime and after the scene is loaded again.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/physics/PhysicsWorld.h"
#include "support/ScriptFixture.h"

namespace {

class PhysicsYardDrive : public hrtest::ScriptFixture {
  protected:
    /// Runs the scenario script; the world's hash at its end.
    std::string Drive() {
        std::ifstream file(HR_SCENARIOS_DIR "/physicsyard.hrs");
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_EQ(Run(text.str()), "");
        return t.rt().Service<hr::PhysicsWorld>().HashHex();
    }
};

TEST_F(PhysicsYardDrive, CouplesTowsAndParksTheSameWayEveryTime) {
    const std::string first = Drive();
    EXPECT_EQ(t.log().Count("PhysicsYard: trailer coupled to Truck"), 1);
    // Loaded again in the same runtime: a fresh world, the same drive, the same end.
    EXPECT_EQ(Drive(), first);
    t.Boot();
    SetUp();
    EXPECT_EQ(Drive(), first);
}

TEST_F(PhysicsYardDrive, BadWorldLinesAreRefusedBeforeTheScriptRuns) {
    hr::ScriptLine line;
    for (const char* bad :
         {"drive", "drive 1", "drive 2 0", "drive 1 -1.5", "drive 0 0 1 1 1", "drive on",
          "drive 1 x", "expect near Truck 1 2 3", "expect near Truck 1 2 3 -1",
          "expect near Truck a 2 3 1", "scene", "scene A B"})
        EXPECT_NE(registry.Parse(bad, 1, line), "") << bad;
    // Both parse and fail when they run.
    std::string error = Run("scene NoSuchScene\n");
    EXPECT_NE(error.find("unknown scene 'NoSuchScene'"), std::string::npos) << error;
    EXPECT_NE(error.rfind("parse: ", 0), 0u) << error;
    error = Run("scene PhysicsYard\nexpect near Truck 0 50 0 1\n");
    EXPECT_NE(error.find("'Truck' is at"), std::string::npos) << error;
    EXPECT_NE(error.rfind("parse: ", 0), 0u) << error;
}

TEST_F(PhysicsYardDrive, DumpListsTheVehiclesAndHashesTheWorld) {
    ASSERT_EQ(Run("scene PhysicsYard\ndrive 1 0\nwait 3\n"), "");
    const nlohmann::ordered_json vehicles = registry.DumpParts().at("vehicles")();
    ASSERT_EQ(vehicles.size(), 1u);
    EXPECT_EQ(vehicles[0]["name"], "Truck");
    EXPECT_GT(vehicles[0]["speedKmh"].get<double>(), 10);
    EXPECT_GT(vehicles[0]["position"][2].get<double>(), 5);
    const double heading = vehicles[0]["headingDegrees"].get<double>();
    EXPECT_GE(heading, 0);
    EXPECT_LT(heading, 360);
    EXPECT_LT(std::min(heading, 360 - heading), 1);  // still facing +Z
    EXPECT_GE(vehicles[0]["gear"].get<int>(), 1);
    const std::string hash = registry.DumpParts().at("physicsHash")();
    EXPECT_EQ(hash.size(), 16u);
    ASSERT_EQ(Run("wait 0.1\n"), "");
    EXPECT_NE(registry.DumpParts().at("physicsHash")().get<std::string>(), hash);
}

}  // namespace
