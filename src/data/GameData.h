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
    /// The best stars (1 to 3) each level of the first mode was won with, by level index; 0,
    /// or no entry, for a level not won yet. Saves from before stars have neither list.
    std::vector<std::int32_t> starsInMode1;
    std::vector<std::int32_t> starsInMode2;  ///< the same for the second mode
    /// Kept in the file and written back unchanged.
    std::int32_t gameplaySessionCount = 0;
    /// One entry per truck in catalogue order; absent (null in the file) until the truck
    /// selection builds it.
    std::optional<std::vector<PlayerSaveableData>> playersData;
    GameSettings gameSettings;

    /// The best stars of level `level` (0-based) of mode `mode` (0 the first), 0 for none.
    int BestStars(int mode, int level) const {
        const std::vector<std::int32_t>& list = mode == 0 ? starsInMode1 : starsInMode2;
        return level >= 0 && static_cast<size_t>(level) < list.size()
                   ? list[static_cast<size_t>(level)]
                   : 0;
    }
    /// Keeps `stars` as the level's best when it beats the best so far; true when it did.
    bool KeepBestStars(int mode, int level, int stars) {
        if (level < 0 || stars <= BestStars(mode, level)) return false;
        std::vector<std::int32_t>& list = mode == 0 ? starsInMode1 : starsInMode2;
        if (list.size() <= static_cast<size_t>(level)) list.resize(static_cast<size_t>(level) + 1);
        list[static_cast<size_t>(level)] = stars;
        return true;
    }

    bool operator==(const GameData&) const = default;
};
