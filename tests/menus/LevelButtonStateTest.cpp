#include "menus/LevelButtonState.h"

#include <gtest/gtest.h>

namespace {

constexpr auto Open = LevelButtonKind::Open;
constexpr auto Unlockable = LevelButtonKind::Unlockable;
constexpr auto Locked = LevelButtonKind::Locked;

struct Row {
    const char* what;
    int mode, index, unlocked;
    bool useLocks;
    LevelButtonKind kind;
    const char* labelKey;  ///< "" for the bare number
    const char* number;
    const char* statusKey;
};

TEST(LevelButtonState, FollowsTheModeCounter) {
    const std::vector<Row> rows = {
        // new game (counters 1, 1), locks on; two digits whether open or locked
        {"new, mode 1, level 1", 0, 0, 1, true, Open, "levels.task", "01", "levels.routeOpen"},
        {"new, mode 1, level 2", 0, 1, 1, true, Unlockable, "levels.task", "02",
         "levels.routeLocked"},
        {"new, mode 1, level 3", 0, 2, 1, true, Locked, "levels.task", "03", "levels.routeLocked"},
        {"new, mode 2, level 1", 1, 0, 1, true, Open, "levels.task", "01", ""},
        {"new, mode 2, level 2", 1, 1, 1, true, Locked, "", "02", ""},
        // counter 3 in the first mode
        {"counter 3, level 1", 0, 0, 3, true, Open, "levels.task", "01", "levels.routeCompleted"},
        {"counter 3, level 2", 0, 1, 3, true, Open, "levels.task", "02", "levels.routeCompleted"},
        {"counter 3, level 3", 0, 2, 3, true, Open, "levels.task", "03", "levels.routeOpen"},
        {"counter 3, level 4", 0, 3, 3, true, Unlockable, "levels.task", "04",
         "levels.routeLocked"},
        {"counter 3, level 5", 0, 4, 3, true, Locked, "levels.task", "05", "levels.routeLocked"},
        {"level 12 reads Task 12", 0, 11, 12, true, Open, "levels.task", "12", "levels.routeOpen"},
        {"locked level 12", 0, 11, 3, true, Locked, "levels.task", "12", "levels.routeLocked"},
        // locks off: all open, the status still follows the counter
        {"no locks, below U-1", 0, 0, 2, false, Open, "levels.task", "01", "levels.routeCompleted"},
        {"no locks, at U-1", 0, 1, 2, false, Open, "levels.task", "02", "levels.routeOpen"},
        {"no locks, past U", 0, 7, 2, false, Open, "levels.task", "08", "levels.routeOpen"},
        {"no locks, mode 2", 1, 7, 1, false, Open, "levels.task", "08", ""},
        // a finished mode of 10 levels: the counter is 11
        {"finished, last level", 0, 9, 11, true, Open, "levels.task", "10",
         "levels.routeCompleted"},
        {"finished, mode 2 last", 1, 9, 11, true, Open, "levels.task", "10", ""},
    };
    for (const Row& r : rows) {
        const LevelButtonState s = LevelButtonState::For(r.mode, r.index, r.unlocked, r.useLocks);
        EXPECT_EQ(s.kind, r.kind) << r.what;
        EXPECT_EQ(s.interactable(), r.kind != Locked) << r.what;
        EXPECT_EQ(s.labelKey, r.labelKey) << r.what;
        EXPECT_EQ(s.number, r.number) << r.what;
        EXPECT_EQ(s.statusKey, r.statusKey) << r.what;
    }
}

TEST(LevelButtonState, HighestOpenIsLimitedToTheList) {
    EXPECT_EQ(LevelButtonState::HighestOpen(1, 10), 0);
    EXPECT_EQ(LevelButtonState::HighestOpen(3, 5), 2);
    EXPECT_EQ(LevelButtonState::HighestOpen(11, 10), 9);  // every level complete
    EXPECT_EQ(LevelButtonState::HighestOpen(0, 10), 0);   // a damaged counter
    EXPECT_EQ(LevelButtonState::HighestOpen(3, 0), 0);
}

}  // namespace
