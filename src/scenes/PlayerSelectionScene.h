#pragma once
// The "PlayerSelection" scene (the garage): the truck models, the truck's name, price and stat
// bars, browse, buy, play and trial buttons, the coins, coins for a video, the not-enough-coins
// notice, the store panel and the menu loading screen.
#include "platform/core/Scene.h"

/// Builds the scene from the content's trucks.json.
void BuildPlayerSelectionScene(hr::Scene& scene);
