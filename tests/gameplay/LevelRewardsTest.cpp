#include "gameplay/LevelRewards.h"

#include <gtest/gtest.h>

#include "data/GameDataFileHandler.h"
#include "data/GameDataManager.h"
#include "data/PlayerProgress.h"
#include "support/TestRuntime.h"

namespace {

// The rewards of one level over a saved game, without the level scene: each case checks the
// live record and the file, which every pay writes at once.
class Rewards : public ::testing::Test {
  protected:
    hrtest::TestRuntime t;

    // Starts from a saved game with `coins` coins and `unlocked` levels open in mode 1.
    void Saved(int coins, int unlocked, int currentLevel = 0) {
        GameData d;
        d.coins = coins;
        d.unlockedLevelsInMode1 = unlocked;
        d.currentLevel = currentLevel;
        GameDataManager::Instance().gameData = d;
        GameDataManager::Instance().SaveProgress();
    }
    const GameData& Live() { return PlayerProgress::Data(); }
    GameData File() {
        return GameDataFileHandler::FromText(hrtest::ReadFile(t.data().File("GameData.json")),
                                             GameDataFileHandler::converters);
    }
};

// A win pays its coins and opens the next level only when it was the highest open one; a
// replay of an earlier level pays again and opens nothing; the mode's last level takes the
// counter one past the levels (every level done).
TEST_F(Rewards, AWinPaysItsCoinsAndOpensTheNextLevelOnce) {
    const struct {
        const char* what;
        int level, unlocked;
        int unlockedAfter;
    } rows[] = {
        {"the highest open level", 3, 4, 5},
        {"a replay of an earlier level", 1, 5, 5},
        {"the last level", 11, 12, 13},
        {"the last level again", 11, 13, 13},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Saved(100, r.unlocked);
        LevelRewards rewards(0, r.level, 12, 40);
        rewards.Rate(10, 0, 0, 0);
        rewards.PayWin();
        EXPECT_EQ(Live().coins, 140);
        EXPECT_EQ(Live().unlockedLevelsInMode1, r.unlockedAfter);
        EXPECT_EQ(Live().BestStars(0, r.level), 3);
        EXPECT_EQ(File(), Live());
    }
}

TEST_F(Rewards, TheBestStarsStayAndAWorseReplayStillPays) {
    Saved(0, 3);
    LevelRewards best(0, 1, 12, 25);
    best.Rate(10, 0, 0, 0);  // no par, parked straight: 3 stars
    best.PayWin();
    LevelRewards worse(0, 1, 12, 25);
    worse.Rate(10, 0, 3.0f, 20.0f);  // parked badly: 2 stars
    EXPECT_EQ(worse.rating().stars, 2);
    worse.PayWin();
    EXPECT_EQ(Live().BestStars(0, 1), 3);
    EXPECT_EQ(Live().coins, 50);
    EXPECT_EQ(File(), Live());
}

// Each completed double-coins video pays the win's coins once more: one video, twice the
// reward in all; a second video, three times.
TEST_F(Rewards, DoubleCoinsPaysTheRewardOncePerVideo) {
    Saved(10, 1);
    LevelRewards rewards(0, 0, 12, 40);
    rewards.PayWin();
    rewards.PayDoubleCoins();
    EXPECT_EQ(Live().coins, 10 + 2 * 40);
    EXPECT_EQ(File(), Live());
    rewards.PayDoubleCoins();
    EXPECT_EQ(Live().coins, 10 + 3 * 40);
    EXPECT_EQ(Live().unlockedLevelsInMode1, 2);  // opened by the win alone
}

// A video opens one more level where there is one to open: not from the mode's last level,
// not once every level is open.
TEST_F(Rewards, UnlockNextOpensOneLevelWhereOneCanOpen) {
    const struct {
        const char* what;
        int level, unlocked;
        bool offered;
        int unlockedAfter;
    } rows[] = {
        {"a locked level ahead", 2, 3, true, 4},
        {"the twelfth of 12 still locked", 5, 11, true, 12},
        {"every level open", 5, 12, false, 12},
        {"every level done", 5, 13, false, 13},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Saved(0, r.unlocked);
        LevelRewards rewards(0, r.level, 12, 40);
        EXPECT_EQ(rewards.CanUnlockNext(), r.offered);
        EXPECT_EQ(rewards.UnlockNext(), r.offered);
        EXPECT_EQ(Live().unlockedLevelsInMode1, r.unlockedAfter);
        EXPECT_EQ(File(), Live());
    }
    Saved(0, 3);
    EXPECT_FALSE(LevelRewards(0, 11, 12, 40).CanUnlockNext()) << "no level after the last";
}

TEST_F(Rewards, NextMovesTheSavedLevelOnUpToTheLast) {
    for (const auto& [from, to] : {std::pair{3, 4}, std::pair{11, 11}}) {
        Saved(0, 13, from);
        LevelRewards(0, from, 12, 40).Advance();
        EXPECT_EQ(Live().currentLevel, to);
        EXPECT_EQ(File(), Live());
    }
}

}  // namespace
