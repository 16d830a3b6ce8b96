#pragma once
// One mode as the level scene plays it: its levels, the scenery shown around them and its look
// (fog, minimap heights) from levels.json.
#include <vector>

#include "data/ContentReader.h"
#include "gameplay/LevelInfo.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"

struct GameplayMode {
    ModeEntry entry;                         ///< the mode's levels.json entry
    std::vector<LevelInfo> levels;           ///< index = saved `currentLevel`
    hr::Handle<hr::GameObject> environment;  ///< shown while the mode is played (may be shared)
};
