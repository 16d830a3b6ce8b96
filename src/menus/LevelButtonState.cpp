/*
 * Derives a level button's look and lock from its index and the unlock counter alone, keeping
 * nothing between calls.
 */
#include "menus/LevelButtonState.h"

#include <algorithm>

std::string LevelButtonState::Number(int index) {
    const std::string n = std::to_string(index + 1);
    // Index 8 gives "09" and index 9 gives "10".
    return index + 1 >= 0 && index + 1 <= 9 ? "0" + n : n;
}

LevelButtonState LevelButtonState::For(LevelCardStyle cards, bool unlockByVideo, int index,
                                       int unlocked, bool useLocks) {
    const bool open = !useLocks || index < unlocked;
    LevelButtonState s;
    s.number = Number(index);
    // With locks on and 3 unlocked, indices 0 to 2 are open, 3 is unlockable if videos unlock, and
    // 4 is locked.
    s.kind = open                                 ? LevelButtonKind::Open
             : unlockByVideo && index == unlocked ? LevelButtonKind::Unlockable
                                                  : LevelButtonKind::Locked;
    if (cards == LevelCardStyle::Plate) {
        s.labelKey = "levels.task";
        // With 3 unlocked, indices 0 and 1 read completed and 2 reads open.
        s.statusKey = !open                  ? "levels.routeLocked"
                      : index < unlocked - 1 ? "levels.routeCompleted"
                                             : "levels.routeOpen";
    } else if (open) {
        s.labelKey = "levels.task";
    }
    return s;
}

int LevelButtonState::HighestOpen(int unlocked, int buttonCount) {
    // The inner `max` keeps the upper bound from falling below the lower one, so an empty list
    // gives 0.
    return std::clamp(unlocked - 1, 0, std::max(buttonCount - 1, 0));
}
