#pragma once
// The state of one level button of the level selection, derived from the mode's unlock counter
// each time the screen starts.
#include <string>

enum class LevelButtonKind {
    Open,        ///< playable
    Unlockable,  ///< the next level of the first mode: opens by watching a video
    Locked,      ///< not interactable
};

struct LevelButtonState {
    LevelButtonKind kind = LevelButtonKind::Locked;
    /// The card's label: the catalogue entry "levels.task" ("Task 01") with the card's number,
    /// or, where empty, the bare number.
    std::string labelKey;
    std::string number;
    /// The first mode's status plate, a catalogue key: "levels.routeLocked", "levels.routeOpen"
    /// or "levels.routeCompleted" (empty in the second mode, which has none).
    std::string statusKey;

    bool interactable() const { return kind != LevelButtonKind::Locked; }

    /// The number a card shows for button `index` (0-based): two digits, "01" .. "12".
    static std::string Number(int index);
    /// The state of button `index` (0-based) of mode `modeIndex` with `unlocked` open levels:
    /// "Task 01" .. "Task 12" on the first mode's cards and the second mode's open ones, the
    /// bare number on the second mode's locked ones.
    static LevelButtonState For(int modeIndex, int index, int unlocked, bool useLocks);
    /// The index of the button of the highest open level: unlocked - 1, limited to the list.
    static int HighestOpen(int unlocked, int buttonCount);
};
