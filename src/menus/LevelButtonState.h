#pragma once
// The state of one level button of the level selection, derived from the mode's unlock counter
// each time the screen starts.
#include <string>

#include "data/ContentReader.h"

enum class LevelButtonKind {
    Open,        ///< playable
    Unlockable,  ///< the next level of a mode that unlocks by video: opens by watching one
    Locked,      ///< not interactable
};

struct LevelButtonState {
    LevelButtonKind kind = LevelButtonKind::Locked;
    /// The card's label: the catalogue entry "levels.task" ("Task 01") with the card's number,
    /// or, where empty, the bare number.
    std::string labelKey;
    std::string number;
    /// The status plate of a plate card, a catalogue key: "levels.routeLocked", "levels.routeOpen"
    /// or "levels.routeCompleted" (empty on a marker card, which has none).
    std::string statusKey;

    bool interactable() const { return kind != LevelButtonKind::Locked; }
    /// The card shows its padlock (whatever its style) until the level is open.
    bool locked() const { return kind != LevelButtonKind::Open; }

    /// The number a card shows for button `index` (0-based): two digits, "01" .. "12".
    static std::string Number(int index);
    /// The state of button `index` (0-based) of a mode with `unlocked` open levels whose cards
    /// look as `cards` says: "Task 01" .. "Task 12" on plate cards and open marker cards, the
    /// bare number on locked marker cards. The first locked level is unlockable when the mode
    /// unlocks by video.
    static LevelButtonState For(LevelCardStyle cards, bool unlockByVideo, int index, int unlocked,
                                bool useLocks);
    /// The index of the button of the highest open level: unlocked - 1, limited to the list.
    static int HighestOpen(int unlocked, int buttonCount);
};
