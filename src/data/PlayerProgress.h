#pragma once
// The one owner of the player's coins and progress. Every screen that pays or takes coins,
// opens a level, moves the level to play or changes the truck list does it through here, and
// each change is saved the moment it is made, so nothing earned lives in memory only. Choices
// made while browsing (the mode opened, the truck shown, the settings being edited) stay in
// memory and reach the file with the next save; the settings screen saves them with Save().
//
// A new member of the saved game needs no new saving code: its change goes through Change().
#include <cstdint>
#include <functional>
#include <vector>

#include "data/GameData.h"

class PlayerProgress {
  public:
    PlayerProgress() = delete;

    /// Applies `change` to the live record, then saves the whole record: every save of the
    /// game is made here. An empty `change` saves the record as it is.
    static void Change(const std::function<void(GameData&)>& change);
    /// Saves the record as it is (the settings screen's Save button).
    static void Save() { Change({}); }

    /// The live record, for reading.
    static const GameData& Data();

    /// Adds `amount` coins (negative takes them), saturating at the 32-bit range, and saves.
    static void AddCoins(int amount);
    /// Takes `price` coins and applies `purchase` in the same save when the balance holds
    /// them; false (nothing changed, nothing saved) otherwise.
    static bool Buy(int price, const std::function<void(GameData&)>& purchase);

    /// The open-level counter of `mode` (0 the first mode; any other the second): the levels
    /// below it are open. It reaches the number of levels + 1 only when the last level is won,
    /// which marks every level completed.
    static std::int32_t Unlocked(int mode);
    /// Whether `mode`, with `levelCount` levels, has a locked level left to open.
    static bool CanOpenNextLevel(int mode, int levelCount);
    /// Opens one more level of `mode` (by video) and saves; false when every one of its
    /// `levelCount` levels is open already (nothing changes then).
    static bool OpenNextLevel(int mode, int levelCount);
    /// A level of `mode` was won with `stars` (1 to 3): its `coins` are added, the stars kept
    /// when they beat the level's best and, when `level` was the highest open one, the counter
    /// rises (at most to `levelCount` + 1); one save for all.
    static void CompleteLevel(int mode, int level, int levelCount, int coins, int stars);
    /// The next level of the current mode (at most its last, `levelCount` - 1), saved.
    static void AdvanceLevel(int levelCount);

    /// Brings the saved level index and open-level counters inside the level lists
    /// (`levelCounts[m]` levels in mode m; a count below 1 is not checked): an index outside
    /// its mode's list becomes 0, the level played in its place; a counter is held to 1 ..
    /// the number of levels + 1. Anything corrected is one error line and a save; a record
    /// that fits changes nothing.
    static void FitToLevels(const std::vector<int>& levelCounts);
};
