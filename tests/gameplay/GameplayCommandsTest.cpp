// The level scene's automation: `scene Gameplay` plays the saved level, `expect state`, the
// dump line's "gameplay" part, and `drive auto` beside the plain `drive` lines.
#include <gtest/gtest.h>

#include <string>

#include "data/GameDataManager.h"
#include "gameplay/Autopilot.h"
#include "gameplay/GameplayCommands.h"
#include "gameplay/GameplayController.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleControls.h"
#include "support/ScriptFixture.h"

namespace {

class LevelCommands : public hrtest::ScriptFixture {
  protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        AddGameplayCommands(registry);
    }
    void Save(int mode, int level) {
        GameData& d = GameDataManager::Instance().gameData;
        d.currentMode = mode;
        d.currentLevel = level;
    }
    nlohmann::ordered_json Gameplay() { return registry.DumpParts().at("gameplay")(); }
};

TEST_F(LevelCommands, SceneGameplayPlaysTheSavedLevelAndTheDumpSaysWhichAndHow) {
    Save(1, 3);  // "Trailer Parking", level 4: timed, three quarters of a minute
    EXPECT_EQ(Run("scene Gameplay\nwait 2\nexpect state Playing\n"), "");
    EXPECT_GE(t.log().Count("Gameplay: level 4 of mode 2 started"), 1);
    nlohmann::ordered_json g = Gameplay();
    EXPECT_EQ(g["mode"], 1);
    EXPECT_EQ(g["level"], 3);
    EXPECT_EQ(g["state"], "Playing");
    ASSERT_TRUE(g["timer"].is_number());
    EXPECT_NEAR(g["timer"].get<double>(), 45 - 2, 0.1);
    EXPECT_EQ(g["trailerCoupled"], false);
    EXPECT_EQ(g["stars"], 0);  // none until the level is won

    const std::string wrong = Run("expect state Won\n");
    EXPECT_NE(wrong.find("the state is Playing"), std::string::npos) << wrong;

    // The autopilot couples and parks; the dump follows.
    EXPECT_EQ(Run("drive auto\nwait 40\nexpect state Won\n"), "");
    g = Gameplay();
    EXPECT_EQ(g["state"], "Won");
    EXPECT_EQ(g["trailerCoupled"], true);
    EXPECT_GT(g["timer"].get<double>(), 0);
    EXPECT_EQ(g["stars"], 3);  // the autopilot sets the par
}

// The HUD's camera button cycles the view the dump names; the speedometer and the gear sign
// follow the truck, backing turns the camera round, and reverse stays at a speed a person can
// steer by.
TEST_F(LevelCommands, TheHudShowsSpeedGearAndViewAndReverseIsSlow) {
    Save(0, 0);
    EXPECT_EQ(Run("scene Gameplay\nwait 1\nexpect text GameplayCanvas/HUD/Speedometer 0 km/h\n"),
              "");
    EXPECT_EQ(Gameplay()["camera"], "follow");
    for (const char* next : {"high", "top", "follow"}) {
        EXPECT_EQ(Run("click GameplayCanvas/HUD/CameraBtn\nwait 0.1\n"), "");
        EXPECT_EQ(Gameplay()["camera"], next);
    }
    EXPECT_EQ(Run("drive 1 0\nwait 3\nexpect text GameplayCanvas/HUD/Gear D\n"), "");
    const hr::GameObject* speedometer = t.rt().FindObject("GameplayCanvas/HUD/Speedometer/Reading");
    ASSERT_NE(speedometer, nullptr);
    const std::string shown = speedometer->GetComponent<hr::Text>()->text;
    EXPECT_GT(std::stoi(shown), 10) << shown;
    EXPECT_EQ(shown.substr(shown.find(' ')), " km/h");
    // Held brake: to a stop, into reverse, backing as fast as it goes.
    EXPECT_EQ(Run("drive 0 0 1\nwait 12\nexpect text GameplayCanvas/HUD/Gear R\n"), "");
    EXPECT_EQ(Gameplay()["camera"], "reverse");
    const int backing = std::stoi(speedometer->GetComponent<hr::Text>()->text);
    EXPECT_GE(backing, 7);
    EXPECT_LE(backing, 10);
    EXPECT_EQ(Run("drive 1 0\nwait 2\n"), "");
    EXPECT_EQ(Gameplay()["camera"], "follow");
}

TEST_F(LevelCommands, AnUntimedLevelDumpsNoTimer) {
    Save(0, 0);
    EXPECT_EQ(Run("scene Gameplay\nwait 1\n"), "");
    EXPECT_TRUE(Gameplay()["timer"].is_null());
    EXPECT_EQ(Gameplay()["state"], "Playing");
}

TEST_F(LevelCommands, ADriveLineOverridesTheAutopilotAndDriveOffHandsTheTruckBack) {
    Save(0, 0);
    // On the handbrake the truck stays at the spawn point whatever the autopilot would do.
    EXPECT_EQ(Run("scene Gameplay\nwait 1\ndrive auto\ndrive 0 0 0 1\nwait 6\n"
                  "expect near Truck 0 0 0 0.5\nexpect state Playing\n"),
              "");
    EXPECT_EQ(Run("drive off\nwait 30\nexpect state Won\n"), "");
}

// The autopilot drives while it lives; once it is gone the next frame's input stage lets go of
// the truck, which obeys controls at rest from that frame's fixed step on.
TEST_F(LevelCommands, TheAutopilotGoneLeavesTheControlsAtRest) {
    Save(0, 0);
    EXPECT_EQ(Run("scene Gameplay\nwait 1\ndrive auto\nwait 3\n"), "");
    GameplayController& c = *GameplayController::Instance;
    const hr::VehicleController* truck = c.spawnedPlayer->GetComponent<hr::VehicleController>();
    ASSERT_NE(truck, nullptr);
    ASSERT_TRUE(t.RunUntil([&] { return truck->appliedControls() != hr::VehicleControls{}; }, 5))
        << "the autopilot drives";
    Autopilot* pilot = c.GetComponent<Autopilot>();
    ASSERT_NE(pilot, nullptr);
    hr::Destroy(*pilot);
    t.RunFrames(2);  // gone at the end of the first frame; the second lets go
    EXPECT_EQ(hr::VehicleInput::Get().player, hr::VehicleControls{});
    EXPECT_EQ(truck->appliedControls(), hr::VehicleControls{});
}

TEST_F(LevelCommands, WithoutALevelDriveAutoAndExpectStateFail) {
    EXPECT_NE(Run("drive auto\n").find("no level is being played"), std::string::npos);
    EXPECT_NE(Run("expect state Playing\n").find("there is no level scene"), std::string::npos);
    EXPECT_TRUE(Gameplay().is_null());
    hr::ScriptLine line;
    for (const char* bad :
         {"expect state", "expect state Running", "expect state Won Failed", "drive auto now"})
        EXPECT_NE(registry.Parse(bad, 1, line), "") << bad;
}

}  // namespace
