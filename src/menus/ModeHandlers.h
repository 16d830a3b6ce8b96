#pragma once
// The level selection's objects of one mode: its panels, its scroll view and its level buttons.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/ui/Widgets.h"

struct ModeHandlers {
    hr::Handle<hr::GameObject> ModeSelectionPanel;    ///< hidden while this mode's list is open
    hr::Handle<hr::GameObject> LevelSelectionPannel;  ///< holds this mode's level list
    hr::Handle<hr::ScrollRect> LevelSelectionScroll;
    std::vector<hr::Handle<hr::Button>> levelButtons;  ///< index 0 is the first level
};
