#pragma once
// The "LevelSelection" scene: the mode buttons, one scrolling list of level buttons per mode,
// the coins, coins for a video, the store panel and the menu loading screen.
#include "data/ContentReader.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

/// Builds the scene (the level counts come from the content's levels.json).
void BuildLevelSelectionScene(hr::Scene& scene);

/// A level button of cards of style `cards` for level `number` (1-based), with the children the
/// level selection expects at their positions. Plate cards: "Frame", "Thumbnail", "Lock",
/// "Label", "StatusPlate"/"StatusText". Marker cards: "OpenMarker" (hidden), "PlayMark", "Lock",
/// "Label".
hr::Button& BuildLevelButton(hr::GameObject& list, LevelCardStyle cards, int number);
