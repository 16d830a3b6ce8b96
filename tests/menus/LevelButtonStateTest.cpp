/*
 * Checks the pure rules that turn a level's index and its mode's unlock counter into the look of a
 * level button, with no scene or saved data involved. One table feeds LevelButtonState::For and
 * compares every part of the result; a second test covers HighestOpen, which turns the counter
 * into a list index.
 */
#include "menus/LevelButtonState.h"

#include <gtest/gtest.h>

namespace {

constexpr auto Open = LevelButtonKind::Open;
constexpr auto Unlockable = LevelButtonKind::Unlockable;
constexpr auto Locked = LevelButtonKind::Locked;

// The shipped modes: the first has plate cards and unlocks by video, the second neither.
struct ModeLook {
    LevelCardStyle cards;
    bool unlockByVideo;
};
constexpr ModeLook kFirst{LevelCardStyle::Plate, true}, kSecond{LevelCardStyle::Marker, false};

struct Row {
    const char* what;
    ModeLook mode;
    // The index counts from 0, while the counter holds the number of open levels. Index 2 with
    // counter 3 is therefore level 03, the last open one.
    int index, unlocked;
    bool useLocks;
    LevelButtonKind kind;
    const char* labelKey;  ///< "" for the bare number
    const char* number;
    const char* statusKey;
};

// With locks on, an index below the counter is open, the one equal to it can be unlocked if the
// mode allows videos, and those beyond are locked. With counter 3, indexes 0 to 2 are open, 3 is
// unlockable and 4 is locked. On plate cards, an index below the counter minus one also reads as
// completed, here 0 and 1. Marker cards have no status and show the bare number unless open.
TEST(LevelButtonState, FollowsTheModeCounter) {
    const std::vector<Row> rows = {
        // new game (counters 1, 1), locks on; two digits whether open or locked
        {"new, mode 1, level 1", kFirst, 0, 1, true, Open, "levels.task", "01", "levels.routeOpen"},
        {"new, mode 1, level 2", kFirst, 1, 1, true, Unlockable, "levels.task", "02",
         "levels.routeLocked"},
        {"new, mode 1, level 3", kFirst, 2, 1, true, Locked, "levels.task", "03",
         "levels.routeLocked"},
        {"new, mode 2, level 1", kSecond, 0, 1, true, Open, "levels.task", "01", ""},
        {"new, mode 2, level 2", kSecond, 1, 1, true, Locked, "", "02", ""},
        // counter 3 in the first mode
        {"counter 3, level 1", kFirst, 0, 3, true, Open, "levels.task", "01",
         "levels.routeCompleted"},
        {"counter 3, level 2", kFirst, 1, 3, true, Open, "levels.task", "02",
         "levels.routeCompleted"},
        {"counter 3, level 3", kFirst, 2, 3, true, Open, "levels.task", "03", "levels.routeOpen"},
        {"counter 3, level 4", kFirst, 3, 3, true, Unlockable, "levels.task", "04",
         "levels.routeLocked"},
        {"counter 3, level 5", kFirst, 4, 3, true, Locked, "levels.task", "05",
         "levels.routeLocked"},
        {"level 12 reads Task 12", kFirst, 11, 12, true, Open, "levels.task", "12",
         "levels.routeOpen"},
        {"locked level 12", kFirst, 11, 3, true, Locked, "levels.task", "12", "levels.routeLocked"},
        // locks off: all open, the status still follows the counter
        {"no locks, below U-1", kFirst, 0, 2, false, Open, "levels.task", "01",
         "levels.routeCompleted"},
        {"no locks, at U-1", kFirst, 1, 2, false, Open, "levels.task", "02", "levels.routeOpen"},
        {"no locks, past U", kFirst, 7, 2, false, Open, "levels.task", "08", "levels.routeOpen"},
        {"no locks, mode 2", kSecond, 7, 1, false, Open, "levels.task", "08", ""},
        // a finished mode of 10 levels: the counter is 11
        {"finished, last level", kFirst, 9, 11, true, Open, "levels.task", "10",
         "levels.routeCompleted"},
        {"finished, mode 2 last", kSecond, 9, 11, true, Open, "levels.task", "10", ""},
        // the styles and the unlock by video are the mode's data, apart from each other
        {"marker cards by video",
         {LevelCardStyle::Marker, true},
         1,
         1,
         true,
         Unlockable,
         "",
         "02",
         ""},
        {"plate cards, no video",
         {LevelCardStyle::Plate, false},
         1,
         1,
         true,
         Locked,
         "levels.task",
         "02",
         "levels.routeLocked"},
    };
    // The checks go on after a failure, and each prints the row's description, since the line
    // number alone would not tell which row failed.
    for (const Row& r : rows) {
        const LevelButtonState s = LevelButtonState::For(r.mode.cards, r.mode.unlockByVideo,
                                                         r.index, r.unlocked, r.useLocks);
        EXPECT_EQ(s.kind, r.kind) << r.what;
        // An unlockable button is both interactable and locked: it has to take the click that
        // starts its unlocking.
        EXPECT_EQ(s.interactable(), r.kind != Locked) << r.what;
        EXPECT_EQ(s.locked(), r.kind != Open) << r.what;
        EXPECT_EQ(s.labelKey, r.labelKey) << r.what;
        EXPECT_EQ(s.number, r.number) << r.what;
        EXPECT_EQ(s.statusKey, r.statusKey) << r.what;
    }
}

// The result is the counter minus one, held between 0 and the last index: 11 of 10 levels gives 9,
// and a counter of 0 gives 0 instead of -1. An empty list also gives 0, so the result does not
// prove that such an entry exists.
TEST(LevelButtonState, HighestOpenIsLimitedToTheList) {
    EXPECT_EQ(LevelButtonState::HighestOpen(1, 10), 0);
    EXPECT_EQ(LevelButtonState::HighestOpen(3, 5), 2);
    EXPECT_EQ(LevelButtonState::HighestOpen(11, 10), 9);  // every level complete
    EXPECT_EQ(LevelButtonState::HighestOpen(0, 10), 0);   // a damaged counter
    EXPECT_EQ(LevelButtonState::HighestOpen(3, 0), 0);
}

}  // namespace
