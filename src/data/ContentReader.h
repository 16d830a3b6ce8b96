#pragma once
// Reads the game's content files (in hr::Assets::ContentDir()): the truck catalogue, the modes and
// levels of each mode and the daily prizes. A missing or malformed file, or a bad entry, is one
// error line; what could be read is used and the game goes on.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "data/PlayerInfo.h"
#include "platform/core/Math.h"
#include "platform/dailyreward/DailyReward.h"

/// A catalogue truck, the name of its model and the colour of its cab ("colour": "#RRGGBB";
/// grey when the entry leaves it out).
struct TruckEntry {
    PlayerInfo info;
    std::string model;
    hr::Color colour = hr::Color::FromRgb(0x8A9099);
};

/// How the level selection draws a mode's level cards.
enum class LevelCardStyle {
    /// Every card reads "Task NN" and carries a status plate ("ROUTE LOCKED", "ROUTE OPEN",
    /// "ROUTE COMPLETED").
    Plate,
    /// An open card shows an open marker and reads "Task NN"; a locked one its bare number.
    Marker,
};

/// One mode: its button, its number of levels, how its levels' world and its level cards look
/// and how its levels open. A field the file leaves out keeps the value below (the city's look,
/// cards with status plates, no unlock by video).
struct ModeEntry {
    std::string title;
    std::string picture;  ///< the mode button's sprite (none when left out)
    int levelCount = 0;
    /// The scenery around the mode's levels ("City" blocks of town, "Offroad" hills).
    std::string environment = "City";
    hr::Color fog{0.72f, 0.78f, 0.86f, 1};
    /// The minimap camera's heights above the truck, metres: it climbs with the speed.
    float minimapMinimumHeight = 7;
    float minimapMaximumHeight = 60;
    LevelCardStyle cards = LevelCardStyle::Plate;
    /// The first locked level of the mode opens by watching a rewarded video.
    bool unlockByVideo = false;
};

class ContentReader {
  public:
    /// trucks.json: {"trucks": [{"name", "model", "coinsPrice", "isLocked", "speed",
    /// "brakes", "control"}, ...]}.
    static std::vector<TruckEntry> LoadTrucks(const std::string& path);
    /// The game's modes ("Cargo Transport", "Trailer Parking"): the save keeps a level
    /// counter for each.
    static constexpr int kModeCount = 2;
    /// A list without an entry for each mode is an error line; a mode without an entry, or
    /// with a bad count, has no levels.
    /// levels.json: {"version", "modes": [{"title", "picture", "levelCount", "environment",
    /// "fog": [r, g, b, a], "minimapHeights": {"minimum", "maximum"}, "cards": "plate" or
    /// "marker", "unlockByVideo"}, ...]}. A bad look field is one error line naming its place in
    /// the file ("modes[1].fog"); the mode keeps the default of that field. A file of a level
    /// format this game does not read (data/LevelFormat.h) is one error line and no modes.
    static std::vector<ModeEntry> LoadModes(const std::string& path);
    /// `value` as a colour: four numbers from 0 to 1 (red, green, blue, alpha), else nothing.
    static std::optional<hr::Color> ColorOf(const nlohmann::json& value);
    /// prizes.json: {"prizes": [{"unit", "amount", "picture"}, ...]}.
    static std::vector<hr::DailyPrize> LoadPrizes(const std::string& path);
};
