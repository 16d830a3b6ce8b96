#include "menus/LevelButtonState.h"

#include <algorithm>

std::string LevelButtonState::Number(int index) {
    const std::string n = std::to_string(index + 1);
    return index + 1 >= 0 && index + 1 <= 9 ? "0" + n : n;
}

LevelButtonState LevelButtonState::For(LevelCardStyle cards, bool unlockByVideo, int index,
                                       int unlocked, bool useLocks) {
    const std::string n = Number(index);
    const bool open = !useLocks || index < unlocked;
    LevelButtonState s;
    s.kind = open                                 ? LevelButtonKind::Open
             : unlockByVideo && index == unlocked ? LevelButtonKind::Unlockable
                                                  : LevelButtonKind::Locked;
    if (cards == LevelCardStyle::Plate) {
        s.label = "Task " + n;
        s.status = !open ? "ROUTE LOCKED" : index < unlocked - 1 ? "ROUTE COMPLETED" : "ROUTE OPEN";
    } else {
        s.label = open ? "Task " + n : n;
    }
    return s;
}

int LevelButtonState::HighestOpen(int unlocked, int buttonCount) {
    return std::clamp(unlocked - 1, 0, std::max(buttonCount - 1, 0));
}
