#include "menus/LevelButtonState.h"

#include <algorithm>

std::string LevelButtonState::Number(int index) {
    const std::string n = std::to_string(index + 1);
    return index + 1 >= 0 && index + 1 <= 9 ? "0" + n : n;
}

LevelButtonState LevelButtonState::For(int modeIndex, int index, int unlocked, bool useLocks) {
    const bool open = !useLocks || index < unlocked;
    LevelButtonState s;
    s.number = Number(index);
    if (modeIndex == 0) {
        s.labelKey = "levels.task";
        if (open) {
            s.kind = LevelButtonKind::Open;
            s.statusKey = index < unlocked - 1 ? "levels.routeCompleted" : "levels.routeOpen";
        } else {
            s.kind = index == unlocked ? LevelButtonKind::Unlockable : LevelButtonKind::Locked;
            s.statusKey = "levels.routeLocked";
        }
        return s;
    }
    s.kind = open ? LevelButtonKind::Open : LevelButtonKind::Locked;
    if (open) s.labelKey = "levels.task";
    return s;
}

int LevelButtonState::HighestOpen(int unlocked, int buttonCount) {
    return std::clamp(unlocked - 1, 0, std::max(buttonCount - 1, 0));
}
