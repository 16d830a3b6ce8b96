#pragma once
// The level selection's objects of one mode: its panels, its scroll view and its level buttons,
// with how its cards look and whether its next level opens by video (the mode's entry in
// levels.json).
#include <vector>

#include "data/ContentReader.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/ui/Widgets.h"

struct ModeHandlers {
    hr::Handle<hr::GameObject> ModeSelectionPanel;    ///< hidden while this mode's list is open
    hr::Handle<hr::GameObject> LevelSelectionPannel;  ///< holds this mode's level list
    hr::Handle<hr::ScrollRect> LevelSelectionScroll;
    std::vector<hr::Handle<hr::Button>> levelButtons;  ///< index 0 is the first level
    LevelCardStyle cards = LevelCardStyle::Plate;
    bool unlockByVideo = false;
};
