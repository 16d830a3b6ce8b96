/*
 * Edits the live saved record and writes it out after each edit. The mutators pass a lambda to
 * Change, which runs it on the manager's record and then saves, so fields altered in one lambda
 * share one save. Buy and OpenNextLevel test their conditions before calling Change, so a refusal
 * touches neither memory nor the file. Open-level counters are reached through a small table that
 * turns a mode index into a field of GameData.
 */
#include "data/PlayerProgress.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>

#include "data/GameDataManager.h"
#include "platform/core/Log.h"

namespace {

// The save keeps each mode's open-level counter in a field of its own, as its file has them:
// the first mode's, then the second's, which every mode index but 0 reads and writes.
struct SavedCounter {
    std::int32_t GameData::*field;
    const char* name;
};
constexpr SavedCounter kSavedCounters[] = {
    {&GameData::unlockedLevelsInMode1, "unlockedLevelsInMode1"},
    {&GameData::unlockedLevelsInMode2, "unlockedLevelsInMode2"},
};
constexpr int kSavedModes = static_cast<int>(std::size(kSavedCounters));

// The saved counter a mode index reads.
int SavedSlot(int mode) {
    // Index 0 gives slot 0; 1, 5 and -1 all give the last slot, so no index can run off the table.
    return mode == 0 ? 0 : kSavedModes - 1;
}

std::int32_t& UnlockedIn(GameData& d, int mode) {
    // Returns a reference into `d`, so callers can raise or correct the counter in place.
    return d.*kSavedCounters[SavedSlot(mode)].field;
}

// The sum as a 32-bit value, held at the ends of the range instead of wrapping.
std::int32_t SaturatingAdd(std::int32_t value, std::int64_t amount) {
    // `amount` is 64-bit, so the sum is formed in 64 bits before clamping: 2147483647 + 1 stays
    // 2147483647.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value + amount, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

std::string ModeName(int mode) {
    return "mode " + std::to_string(mode + 1);
}

const char* CounterName(int mode) {
    return kSavedCounters[SavedSlot(mode)].name;
}

}  // namespace

void PlayerProgress::Change(const std::function<void(GameData&)>& change) {
    GameDataManager& manager = GameDataManager::Instance();
    // Calling an empty std::function would throw; skipping it is what lets Save() pass {}.
    if (change) change(manager.gameData);
    manager.SaveProgress();
}

const GameData& PlayerProgress::Data() {
    return GameDataManager::Instance().gameData;
}

void PlayerProgress::AddCoins(int amount) {
    Change([amount](GameData& d) { d.coins = SaturatingAdd(d.coins, amount); });
}

bool PlayerProgress::Buy(int price, const std::function<void(GameData&)>& purchase) {
    // A balance equal to the price is enough: 100 coins buy something that costs 100.
    if (Data().coins < price) return false;
    Change([&](GameData& d) {
        // Widened before the minus sign, because the lowest int has no positive counterpart in 32
        // bits.
        d.coins = SaturatingAdd(d.coins, -static_cast<std::int64_t>(price));
        if (purchase) purchase(d);
    });
    return true;
}

std::int32_t PlayerProgress::Unlocked(int mode) {
    return UnlockedIn(GameDataManager::Instance().gameData, mode);
}

bool PlayerProgress::CanOpenNextLevel(int mode, int levelCount) {
    return Unlocked(mode) < levelCount;
}

bool PlayerProgress::OpenNextLevel(int mode, int levelCount) {
    if (!CanOpenNextLevel(mode, levelCount)) return false;
    Change([mode](GameData& d) { UnlockedIn(d, mode) += 1; });
    return true;
}

void PlayerProgress::CompleteLevel(int mode, int level, int levelCount, int coins, int stars) {
    Change([=](GameData& d) {
        d.coins = SaturatingAdd(d.coins, coins);
        d.KeepBestStars(mode, level, stars);
        std::int32_t& unlocked = UnlockedIn(d, mode);
        // Levels count from 0. With the counter at 3, winning level 2 gives 3 >= 3 and raises it
        // to 4, while replaying level 1 gives 2 and leaves it. Of 10 levels, winning the last
        // lifts 10 to 11, where the second test stops it.
        if (static_cast<std::int64_t>(level) + 1 >= unlocked && unlocked <= levelCount)
            unlocked += 1;
    });
}

void PlayerProgress::AdvanceLevel(int levelCount) {
    Change([levelCount](GameData& d) {
        const std::int64_t next = static_cast<std::int64_t>(d.currentLevel) + 1;
        // The inner max keeps the upper bound at 0 for an empty list, so the index does not become
        // -1.
        d.currentLevel =
            static_cast<std::int32_t>(std::min<std::int64_t>(next, std::max(levelCount - 1, 0)));
    });
}

void PlayerProgress::FitToLevels(const std::vector<int>& levelCounts) {
    // Corrections are made on a copy; the live record is replaced in one Change at the end, and
    // only if something was noted.
    GameData fitted = Data();
    std::string corrections;
    auto note = [&corrections](const std::string& what) {
        corrections += (corrections.empty() ? "" : "; ") + what;
    };
    // The level index belongs to the current mode, so it is checked against that mode's list
    // alone.
    const int playedMode = SavedSlot(fitted.currentMode);
    for (int mode = 0; mode < kSavedModes && mode < static_cast<int>(levelCounts.size()); ++mode) {
        const int count = levelCounts[static_cast<size_t>(mode)];
        if (count < 1) continue;
        std::int32_t& unlocked = UnlockedIn(fitted, mode);
        // The number of levels + 1 is what winning the last level leaves: every one done.
        const auto held = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(unlocked, 1, std::int64_t{count} + 1));
        if (held != unlocked) {
            std::string what = CounterName(mode);
            // Appended piece by piece: GCC 12 at -O3 takes `" " + std::to_string(n)` for an
            // overlapping copy and warns (-Wrestrict).
            what += ' ';
            what += std::to_string(unlocked);
            if (unlocked < 1) {
                what += " is below 1";
            } else {
                what += " is past the ";
                what += std::to_string(count);
                what += " levels of ";
                what += ModeName(mode);
            }
            note(what + ", set to " + std::to_string(held));
            unlocked = held;
        }
        if (mode == playedMode && (fitted.currentLevel < 0 || fitted.currentLevel >= count)) {
            note("level index " + std::to_string(fitted.currentLevel) + " is outside the " +
                 std::to_string(count) + " levels of " + ModeName(mode) +
                 "; the first level is played");
            fitted.currentLevel = 0;
        }
    }
    if (corrections.empty()) return;
    hr::Log::Error("Saved game: " + corrections);
    // The whole copy goes back at once, so any number of corrections costs one save.
    Change([&fitted](GameData& d) { d = fitted; });
}
