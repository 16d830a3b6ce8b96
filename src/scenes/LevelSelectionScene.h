#pragma once
// The "LevelSelection" scene: the mode buttons, one scrolling list of level buttons per mode,
// the coins, coins for a video, the store panel and the menu loading screen.
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

/// Builds the scene (the level counts come from the content's levels.json).
void BuildLevelSelectionScene(hr::Scene& scene);

/// A level button of mode `modeIndex` (0 or 1) for level `number` (1-based), with the children
/// the level selection expects at their positions. First mode: "Frame", "Label", "Lock",
/// "Thumbnail", "StatusPlate"/"StatusText". Second mode: "OpenMarker" (hidden), "PlayMark",
/// "Label".
hr::Button& BuildLevelButton(hr::GameObject& list, int modeIndex, int number);
