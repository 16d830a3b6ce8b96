#pragma once
// Reads the menus' content files (in hr::Assets::ContentDir()): the truck catalogue, the number of
// levels of each mode and the daily prizes. A missing or malformed file, or a bad entry, is one
// error line; what could be read is used and the game goes on.
#include <string>
#include <vector>

#include "menus/PlayerInfo.h"
#include "platform/dailyreward/DailyReward.h"

/// A catalogue truck and the name of its model.
struct TruckEntry {
    PlayerInfo info;
    std::string model;
};

/// One mode of the level selection.
struct ModeEntry {
    std::string title;
    int levelCount = 0;
};

class MenuContent {
  public:
    /// trucks.json: {"trucks": [{"name", "model", "coinsPrice", "isLocked", "speed",
    /// "brakes", "control"}, ...]}.
    static std::vector<TruckEntry> LoadTrucks(const std::string& path);
    /// The game's modes ("Cargo Transport", "Trailer Parking").
    static constexpr int kModeCount = 2;
    /// levels.json: {"modes": [{"title", "levelCount"}, ...]}. A list without an entry for each
    /// mode is an error line; a mode without an entry, or with a bad count, has no levels.
    static std::vector<ModeEntry> LoadModes(const std::string& path);
    /// prizes.json: {"prizes": [{"unit", "amount", "picture"}, ...]}.
    static std::vector<hr::DailyPrize> LoadPrizes(const std::string& path);
};
