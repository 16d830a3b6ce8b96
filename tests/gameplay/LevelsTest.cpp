// Every level of both modes, played by the autopilot from a fresh save: from the spawn to the
// level-complete screen. And a timed level left standing until its time runs out.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/Game.h"
#include "data/GameDataManager.h"
#include "gameplay/AttachTrailor.h"
#include "gameplay/Autopilot.h"
#include "gameplay/GameplayController.h"
#include "gameplay/GameplayWorld.h"
#include "menus/MenuContent.h"
#include "platform/assets/Assets.h"
#include "platform/vehicle/VehicleController.h"
#include "support/TestRuntime.h"

namespace {

struct LevelCase {
    int mode, level;
};

std::string Name(const ::testing::TestParamInfo<LevelCase>& info) {
    char name[32];
    std::snprintf(name, sizeof name, "Mode%dLevel%02d", info.param.mode + 1, info.param.level + 1);
    return name;
}

std::vector<LevelCase> AllLevels() {
    std::vector<LevelCase> out;
    const std::vector<ModeEntry> modes =
        MenuContent::LoadModes(hr::Assets::Dir() + "/content/levels.json");
    for (int m = 0; m < static_cast<int>(modes.size()); ++m)
        for (int l = 0; l < modes[static_cast<size_t>(m)].levelCount; ++l)
            out.push_back({m, l});
    return out;
}

class LevelPlay : public ::testing::TestWithParam<LevelCase> {
  protected:
    hrtest::TestRuntime t;

    // Opens the level scene straight away with the level saved as the current one.
    GameplayController& Open(int mode, int level) {
        InstallGame(t.rt());
        GameData& d = GameDataManager::Instance().gameData;
        d.currentMode = mode;
        d.currentLevel = level;
        t.rt().LoadScene("Gameplay");
        t.RunFrames(2);
        GameplayController* c = GameplayController::Instance.Get();
        if (!c) throw std::runtime_error("no level scene");
        return *c;
    }
    std::string LogText() {
        std::string out;
        for (const hr::LogEntry& e : t.log().Entries())
            out += hr::FormatLogEntry(e) + "\n";
        return out;
    }
    std::string Where(const GameplayController& c) {
        const hr::GameObject* truck = c.spawnedPlayer.Get();
        if (!truck) return "no truck";
        const hr::Vec3 p = truck->transform.position();
        const auto* v = truck->GetComponent<hr::VehicleController>();
        const auto* pilot = c.GetComponent<Autopilot>();
        char text[160];
        std::snprintf(text, sizeof text,
                      "truck at (%.1f, %.1f, %.1f) heading %.0f, %.1f km/h, "
                      "route point %zu",
                      static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z),
                      static_cast<double>(v ? v->headingDegrees() : 0),
                      static_cast<double>(v ? v->speedKmh() : 0), pilot ? pilot->target() : 0);
        return text;
    }
};

TEST_P(LevelPlay, TheAutopilotParksInTheFinishZone) {
    const LevelCase level = GetParam();
    GameplayController& c = Open(level.mode, level.level);
    ASSERT_EQ(c.currentGameState, GameState::Playing);
    ASSERT_TRUE(Autopilot::Engage());
    const double start = hr::Time::GameTime();
    ASSERT_TRUE(t.RunUntil([&] { return c.currentGameState != GameState::Playing; }, 240))
        << Where(c);
    ASSERT_EQ(c.currentGameState, GameState::Won) << Where(c) << "\n" << LogText();
    const AttachTrailor* hitch = hr::FindObjectOfType<AttachTrailor>();
    EXPECT_TRUE(hitch && hitch->coupled());
    std::printf("[ par      ] mode %d level %d: %.1f s\n", level.mode + 1, level.level + 1,
                hr::Time::GameTime() - start);
    t.RunSeconds(2.2);
    EXPECT_TRUE(t.rt().FindObject("GameplayCanvas/LevelCompleteScreen")->activeInHierarchy());
    // Parked straight in the bay, and the screen says so beside the par time.
    const LevelInfo* played = c.CurrentLevel();
    ASSERT_TRUE(played && played->finishZone);
    const GameplayWorld::Offset off =
        GameplayWorld::ParkingOffset(*c.spawnedPlayer, *played->finishZone);
    EXPECT_LT(off.metres, 1.0f);
    EXPECT_LT(off.degrees, 5.0f);
    EXPECT_NE(c.parkingReport->text.find("Parked"), std::string::npos);
    EXPECT_NE(c.parTimeText->text.find("Par "), std::string::npos);
}

// Level 4 of the first mode is timed: a truck that never moves fails it by time, at once.
TEST(TimedLevel, StandingStillRunsOutOfTime) {
    hrtest::TestRuntime t;
    InstallGame(t.rt());
    GameDataManager::Instance().gameData.currentLevel = 3;
    t.rt().LoadScene("Gameplay");
    t.RunFrames(2);
    GameplayController* c = GameplayController::Instance.Get();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->IsTimed());
    const float limit = c->RemainingSeconds();
    ASSERT_TRUE(t.RunUntil([&] { return c->currentGameState != GameState::Playing; }, limit + 5));
    EXPECT_EQ(c->currentGameState, GameState::Failed);
    t.RunFrames(2);
    EXPECT_GE(t.LogTime("Gameplay: level 4 failed, reason 0"), limit - 0.1);
    EXPECT_TRUE(t.rt().FindObject("GameplayCanvas/LevelFailedScreen")->activeInHierarchy());
    EXPECT_EQ(GameDataManager::Instance().gameData.unlockedLevelsInMode1, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelPlay, ::testing::ValuesIn(AllLevels()), Name);

}  // namespace
