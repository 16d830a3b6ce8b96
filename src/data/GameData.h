#pragma once
// The saved game: all of the player's progress, created with the new-game values.
#include <cstdint>
#include <optional>
#include <vector>

#include "data/GameSettings.h"
#include "data/PlayerSaveableData.h"

struct GameData {
    std::int32_t coins = 0;
    std::int32_t currentMode = 0;    ///< 0 is the first mode, 1 the second
    std::int32_t currentPlayer = 0;  ///< index of the selected truck in the catalogue
    std::int32_t currentLevel = 0;   ///< zero-based level within currentMode
    /// Levels with an index below this value are open in the first mode.
    std::int32_t unlockedLevelsInMode1 = 1;
    std::int32_t unlockedLevelsInMode2 = 1;  ///< the same for the second mode
    /// Kept in the file and written back unchanged.
    std::int32_t gameplaySessionCount = 0;
    /// One entry per truck in catalogue order; absent (null in the file) until the truck
    /// selection builds it.
    std::optional<std::vector<PlayerSaveableData>> playersData;
    GameSettings gameSettings;

    bool operator==(const GameData&) const = default;
};
