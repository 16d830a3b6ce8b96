#include "menus/LevelButtonState.h"

#include <algorithm>

std::string LevelButtonState::Number(int index) {
    const std::string n = std::to_string(index + 1);
    return index + 1 >= 0 && index + 1 <= 9 ? "0" + n : n;
}

LevelButtonState LevelButtonState::For(int modeIndex, int index, int unlocked, bool useLocks) {
    const std::string n = Number(index);
    const bool open = !useLocks || index < unlocked;
    LevelButtonState s;
    if (modeIndex == 0) {
        if (open) {
            s.kind = LevelButtonKind::Open;
            s.label = "Task " + n;
            s.status = index < unlocked - 1 ? "ROUTE COMPLETED" : "ROUTE OPEN";
        } else {
            s.kind = index == unlocked ? LevelButtonKind::Unlockable : LevelButtonKind::Locked;
            s.label = "Task " + n;
            s.status = "ROUTE LOCKED";
        }
        return s;
    }
    s.kind = open ? LevelButtonKind::Open : LevelButtonKind::Locked;
    s.label = open ? "Task " + n : n;
    return s;
}

int LevelButtonState::HighestOpen(int unlocked, int buttonCount) {
    return std::clamp(unlocked - 1, 0, std::max(buttonCount - 1, 0));
}
