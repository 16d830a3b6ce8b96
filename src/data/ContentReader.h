#pragma once
// Reads the game's content files (in hr::Assets::ContentDir()): the truck catalogue, the modes and
// levels of each mode and the daily prizes. A missing or malformed file, or a bad entry, is one
// error line; what could be read is used and the game goes on.
#include <string>
#include <vector>

#include "data/PlayerInfo.h"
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

class ContentReader {
  public:
    /// trucks.json: {"trucks": [{"name", "model", "coinsPrice", "isLocked", "speed",
    /// "brakes", "control"}, ...]}.
    static std::vector<TruckEntry> LoadTrucks(const std::string& path);
    /// levels.json: {"modes": [{"title", "levelCount"}, ...]}.
    static std::vector<ModeEntry> LoadModes(const std::string& path);
    /// prizes.json: {"prizes": [{"unit", "amount", "picture"}, ...]}.
    static std::vector<hr::DailyPrize> LoadPrizes(const std::string& path);
};
