/*
 * Checks that the PlayerProgress calls change coins, unlocked levels and the level to play within
 * their limits, and that they save the result themselves. Each table row puts a starting record
 * both in memory and in the file with SaveAsFile, runs one step, then compares Live() with the
 * expected values and with FileRecord(). No test saves after the step, so a call that changed only
 * the memory would show up as a difference between the two.
 */
#include "data/PlayerProgress.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "data/GameDataFileHandler.h"
#include "data/GameDataManager.h"
#include "support/TestRuntime.h"

namespace {

using hr::LogLevel;

class Progress : public ::testing::Test {
  protected:
    hrtest::TestRuntime t;

    // Goes through Instance() on each call, so after t.Boot() it gives the new runtime's record.
    // It returns a reference, and writing through it changes the live record without saving.
    GameData& Live() { return GameDataManager::Instance().gameData; }
    // The record the save file holds now.
    GameData FileRecord() {
        // Parses the file's text directly instead of asking the manager, whose record in memory
        // would hide a missing save.
        return GameDataFileHandler::FromText(hrtest::ReadFile(t.data().File("GameData.json")),
                                             GameDataFileHandler::converters);
    }
    // Starts from `start`, saved.
    void SaveAsFile(const GameData& start) {
        Live() = start;
        GameDataManager::Instance().SaveProgress();
    }
};

// A row's step that always takes effect.
std::function<bool()> Always(std::function<void()> step) {
    // The step is captured by copy, since the returned function outlives the parameter. Returning
    // true lets calls without a result share a table column with those that can refuse.
    return [step] {
        step();
        return true;
    };
}

// A starting point where each change has room to show: 100 coins cover the price of 60, the second
// truck is still locked, and level index 3 is the highest of the 4 open levels.
GameData Start() {
    GameData d;
    d.coins = 100;
    d.currentLevel = 3;
    d.unlockedLevelsInMode1 = 4;
    d.unlockedLevelsInMode2 = 2;
    d.playersData = std::vector<PlayerSaveableData>{{"Rover", false}, {"Bison", true}};
    return d;
}

// Whatever changes coins or progress reaches the file at once: a relaunch finds it.
TEST_F(Progress, EveryChangeSurvivesARelaunch) {
    const struct {
        const char* what;
        std::function<void()> change;
    } rows[] = {
        {"coins added", [] { PlayerProgress::AddCoins(160); }},
        {"coins taken", [] { PlayerProgress::AddCoins(-30); }},
        {"a truck bought",
         [] {
             // Needs the truck list that Start() fills in; a new game's playersData is null and
             // could not be dereferenced.
             PlayerProgress::Buy(60, [](GameData& d) { (*d.playersData)[1].isLocked = false; });
         }},
        {"a level opened in mode 1", [] { PlayerProgress::OpenNextLevel(0, 12); }},
        {"a level opened in mode 2", [] { PlayerProgress::OpenNextLevel(1, 10); }},
        {"a replayed level's coins", [] { PlayerProgress::CompleteLevel(0, 1, 12, 160, 1); }},
        {"the highest level won", [] { PlayerProgress::CompleteLevel(0, 3, 12, 40, 1); }},
        {"the next level to play", [] { PlayerProgress::AdvanceLevel(12); }},
        {"any member, through Change",
         [] { PlayerProgress::Change([](GameData& d) { d.currentPlayer = 1; }); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        SaveAsFile(Start());
        r.change();
        // A copy, not a reference, because it has to outlast the runtime that t.Boot() replaces.
        const GameData after = Live();
        // Without this check a step that did nothing would pass the others, as file and memory
        // would agree anyway.
        EXPECT_NE(after, Start()) << "the change changed nothing";
        EXPECT_EQ(FileRecord(), after);
        t.Boot();
        EXPECT_EQ(Live(), after);
    }
}

// A video opens levels up to the last one; winning the last level takes the counter one
// further (every level done) and no more; the coins stop at the ends of the 32-bit range; a
// refused change leaves the record as it was.
TEST_F(Progress, ChangesStayInsideTheirRanges) {
    // Levels are indexed from 0 while the counter holds how many are open, so index 11 is the last
    // of 12. A win raises the counter only on the highest open level: index 3 with 4 open gives 5,
    // index 1 with 5 open stays at 5. Adding 40 coins at INT_MAX - 10 stops at INT_MAX instead of
    // overflowing, and advancing from index INT_MAX gives 11. A price equal to the coins is
    // accepted and leaves 0.
    const struct {
        const char* what;
        std::int32_t coins, level, unlocked;
        std::function<bool()> change;
        bool accepted;
        std::int32_t coinsAfter, levelAfter, unlockedAfter;
    } rows[] = {
        {"open the twelfth of 12", 0, 0, 11, [] { return PlayerProgress::OpenNextLevel(0, 12); },
         true, 0, 0, 12},
        {"nothing left to open", 0, 0, 12, [] { return PlayerProgress::OpenNextLevel(0, 12); },
         false, 0, 0, 12},
        {"the last level won", 0, 11, 12,
         Always([] { PlayerProgress::CompleteLevel(0, 11, 12, 50, 1); }), true, 50, 11, 13},
        {"the last level won again", 0, 11, 13,
         Always([] { PlayerProgress::CompleteLevel(0, 11, 12, 50, 1); }), true, 50, 11, 13},
        {"nothing to open once every level is done", 0, 0, 13,
         [] { return PlayerProgress::OpenNextLevel(0, 12); }, false, 0, 0, 13},
        {"the highest open level won", 0, 3, 4,
         Always([] { PlayerProgress::CompleteLevel(0, 3, 12, 50, 1); }), true, 50, 3, 5},
        {"an earlier level won again", 0, 1, 5,
         Always([] { PlayerProgress::CompleteLevel(0, 1, 12, 50, 1); }), true, 50, 1, 5},
        {"a win at the top of the coin range", INT_MAX - 10, 0, 1,
         Always([] { PlayerProgress::CompleteLevel(0, 0, 12, 40, 1); }), true, INT_MAX, 0, 2},
        {"coins taken at the bottom of the range", INT_MIN + 5, 0, 1,
         Always([] { PlayerProgress::AddCoins(-40); }), true, INT_MIN, 0, 1},
        {"next from the last level", 0, 11, 12, Always([] { PlayerProgress::AdvanceLevel(12); }),
         true, 0, 11, 12},
        {"next from the top of the index range", 0, INT_MAX, 12,
         Always([] { PlayerProgress::AdvanceLevel(12); }), true, 0, 11, 12},
        {"a truck too dear", 20, 0, 1,
         [] { return PlayerProgress::Buy(30, [](GameData& d) { d.currentPlayer = 1; }); }, false,
         20, 0, 1},
        {"a truck at its price", 30, 0, 1,
         [] { return PlayerProgress::Buy(30, [](GameData& d) { d.currentPlayer = 1; }); }, true, 0,
         0, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        GameData start;
        start.coins = r.coins;
        start.currentLevel = r.level;
        start.unlockedLevelsInMode1 = r.unlocked;
        SaveAsFile(start);
        EXPECT_EQ(r.change(), r.accepted);
        EXPECT_EQ(Live().coins, r.coinsAfter);
        EXPECT_EQ(Live().currentLevel, r.levelAfter);
        EXPECT_EQ(Live().unlockedLevelsInMode1, r.unlockedAfter);
        if (!r.accepted) {
            // Compares the whole record, so it also catches a refused purchase that still ran its
            // callback and set currentPlayer.
            EXPECT_EQ(Live(), start);
        }
        EXPECT_EQ(FileRecord(), Live());
    }
}

// A saved level index or counter outside the lists of 12 and 10 levels: corrected, one error
// line, saved; a record that fits (a finished mode's counter is its levels + 1) is left alone
// and not written.
TEST_F(Progress, TheSaveIsFittedToTheLevelLists) {
    // The index is checked against the current mode's list only, and a bad one becomes 0: index 11
    // fits 12 levels but not mode 2's 10. Both counters are checked whatever the mode and limited
    // to 1 up to levels + 1, so 14 becomes 13 and -7 becomes 1. The messages number modes from 1,
    // while currentMode starts at 0.
    const struct {
        const char* what;
        std::int32_t mode, level, unlocked1, unlocked2;
        std::int32_t levelAfter, unlocked1After, unlocked2After;
        const char* line;  // "" when nothing is corrected
    } rows[] = {
        {"fits", 0, 11, 12, 10, 11, 12, 10, ""},
        {"both modes finished", 1, 9, 13, 11, 9, 13, 11, ""},
        {"index past the first mode's list", 0, 12, 3, 1, 0, 3, 1,
         "Saved game: level index 12 is outside the 12 levels of mode 1; the first level is "
         "played"},
        {"negative index", 0, -1, 3, 1, 0, 3, 1, "level index -1 is outside"},
        {"index past the second mode's list", 1, 10, 1, 4, 0, 1, 4,
         "level index 10 is outside the 10 levels of mode 2"},
        {"the largest index", 1, INT_MAX, 1, 1, 0, 1, 1, "level index 2147483647 is outside"},
        {"an index that fits the other mode only", 1, 11, 12, 1, 0, 12, 1,
         "level index 11 is outside the 10 levels of mode 2"},
        {"one counter past its list", 0, 0, 14, 1, 0, 13, 1,
         "Saved game: unlockedLevelsInMode1 14 is past the 12 levels of mode 1, set to 13"},
        {"the largest counter", 0, 0, 1, INT_MAX, 0, 1, 11,
         "unlockedLevelsInMode2 2147483647 is past the 10 levels of mode 2, set to 11"},
        {"no open level", 0, 0, 0, -7, 0, 1, 1,
         "unlockedLevelsInMode1 0 is below 1, set to 1; unlockedLevelsInMode2 -7 is below 1, "
         "set to 1"},
        {"all three at once, one line", 0, 40, 99, 0, 0, 13, 1,
         "Saved game: unlockedLevelsInMode1 99 is past the 12 levels of mode 1, set to 13; "
         "level index 40 is outside the 12 levels of mode 1; the first level is played; "
         "unlockedLevelsInMode2 0 is below 1, set to 1"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Gives each row a new runtime and an empty log, so that the error counts below belong to
        // this row alone.
        t.Boot();
        t.log().Clear();
        GameData start;
        start.currentMode = r.mode;
        start.currentLevel = r.level;
        start.unlockedLevelsInMode1 = r.unlocked1;
        start.unlockedLevelsInMode2 = r.unlocked2;
        SaveAsFile(start);
        Live().coins = 999;  // in memory only: it reaches the file with a save
        PlayerProgress::FitToLevels({12, 10});
        EXPECT_EQ(Live().currentLevel, r.levelAfter);
        EXPECT_EQ(Live().unlockedLevelsInMode1, r.unlocked1After);
        EXPECT_EQ(Live().unlockedLevelsInMode2, r.unlocked2After);
        const bool corrected = *r.line != '\0';
        EXPECT_EQ(t.log().CountLevel(LogLevel::Error), corrected ? 1 : 0);
        // The 999 shows whether FitToLevels wrote the file: a correction saves the whole live
        // record, coins included, while a record that fits leaves the 0 saved before.
        EXPECT_EQ(FileRecord().coins, corrected ? 999 : 0);
        if (corrected) {
            EXPECT_TRUE(t.log().Contains(r.line));
            EXPECT_EQ(FileRecord(), Live());
        }
        // Fitted once, it fits.
        PlayerProgress::FitToLevels({12, 10});
        // The count covers both calls, so a second correction of the same record would raise it.
        EXPECT_EQ(t.log().CountLevel(LogLevel::Error), corrected ? 1 : 0);
    }
}

// The first call has no entry for the second mode and the next gives it 0 levels. In both cases
// there is no list to fit to, so index 30 and counter 50 stay and nothing is logged, rather than
// being cut down to the first level.
TEST_F(Progress, AModeWithoutALevelCountIsLeftAsItIs) {
    GameData start;
    start.currentMode = 1;
    start.currentLevel = 30;
    start.unlockedLevelsInMode2 = 50;
    SaveAsFile(start);
    PlayerProgress::FitToLevels({12});
    PlayerProgress::FitToLevels({12, 0});
    EXPECT_EQ(Live(), start);
    EXPECT_EQ(t.log().CountLevel(LogLevel::Error), 0);
}

}  // namespace
