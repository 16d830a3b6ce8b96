// The level scene between levels, on the game's own scenes and levels: what one level leaves
// behind for the next (the controls record, a truck trial).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Game.h"
#include "data/GameDataManager.h"
#include "data/GameManager.h"
#include "gameplay/Autopilot.h"
#include "gameplay/GameplayController.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleControls.h"
#include "support/TestRuntime.h"

namespace {

class LevelFlow : public ::testing::Test {
  protected:
    hrtest::TestRuntime t;

    // A fresh launch of the game (the same data directory) with `mode`/`level` saved as the
    // level to play.
    void Launch(int mode, int level) {
        t.Boot();
        InstallGame(t.rt());
        GameData& d = GameDataManager::Instance().gameData;
        d.currentMode = mode;
        d.currentLevel = level;
        d.unlockedLevelsInMode1 = d.unlockedLevelsInMode2 = 1;
    }
    void Load(const std::string& scene) {
        t.rt().LoadScene(scene);
        t.RunFrames(3);
    }
    GameplayController& Controller() {
        GameplayController* c = GameplayController::Instance.Get();
        if (!c) throw std::runtime_error("no level scene");
        return *c;
    }
    // Runs `seconds`, closing each interstitial as it comes up, as a player would.
    void Play(double seconds) {
        const double end = t.rt().clock().realTime + seconds;
        while (t.rt().clock().realTime < end) {
            if (hr::SandboxAdScreen::Get().Covering() == hr::SandboxAdKind::Interstitial)
                hr::SandboxAdScreen::Get().Close();
            t.RunFrames(1);
        }
    }
    // The autopilot drives the level in play until it is decided.
    void DriveToTheEnd() {
        ASSERT_TRUE(Autopilot::Engage());
        GameplayController& c = Controller();
        ASSERT_TRUE(t.RunUntil([&] { return c.currentGameState() != GameState::Playing; }, 240));
        ASSERT_EQ(c.currentGameState(), GameState::Won);
    }
};

// The autopilot stops the truck when the level is won, holding the pedal that keeps it there.
// Neither that nor anything else held reaches the next level's truck: it stands still under
// the objective, and the autopilot drives it to the end in turn.
TEST_F(LevelFlow, TheNextLevelsTruckStartsWithTheControlsAtRest) {
    const struct {
        const char* button;
        int levelAfter;  // the level the button starts
    } rows[] = {{"Next", 1}, {"ReplayBtn", 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button);
        Launch(0, 0);
        Load("Gameplay");
        DriveToTheEnd();
        Play(2.5);
        const size_t mark = t.log().Written();
        t.Click(std::string("GameplayCanvas/LevelCompleteScreen/") + r.button);
        const std::string started =
            "Gameplay: level " + std::to_string(r.levelAfter + 1) + " of mode 1 started";
        ASSERT_TRUE(t.RunUntil([&] { return t.log().ContainsSince(started, mark); }, 10));
        Play(4);
        const auto* truck = Controller().spawnedPlayer->GetComponent<hr::VehicleController>();
        ASSERT_NE(truck, nullptr);
        EXPECT_GE(truck->gear(), 0);
        EXPECT_LT(std::fabs(truck->speedKmh()), 0.5f);
        EXPECT_EQ(hr::VehicleInput::Get().player, hr::VehicleControls{});
        DriveToTheEnd();
    }
}

// A trial lasts from the garage's trial button to its level's "Next", which ends it in the
// garage. A trial left some other way is over once the garage opens again: a later level's
// "Next" goes on to the next level.
TEST_F(LevelFlow, OnlyATrialsOwnNextEndsInTheGarage) {
    const struct {
        const char* what;
        std::vector<std::string> before;  // the scenes between the trial and the level
        const char* nextScene;
    } rows[] = {
        {"the trial's own level", {"LevelSelection"}, "PlayerSelection"},
        {"a trial given up in the level selection",
         {"LevelSelection", "PlayerSelection", "LevelSelection"},
         "Gameplay"},
        {"a trial given up in the level",
         {"Gameplay", "MainMenu", "PlayerSelection", "LevelSelection"},
         "Gameplay"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Launch(0, 0);
        GameManager::Instance().testTruckUsed = true;
        for (const std::string& scene : r.before)
            Load(scene);
        Load("Gameplay");
        Controller().LevelComplete(0);
        t.RunSeconds(0.5);
        const size_t mark = t.log().Written();
        Controller().Next();
        EXPECT_TRUE(
            t.log().ContainsSince(std::string("Loading scene '") + r.nextScene + "'", mark));
        EXPECT_FALSE(GameManager::Instance().testTruckUsed);
    }
}

}  // namespace
