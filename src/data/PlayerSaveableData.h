#pragma once
// The lock state of one truck of the catalogue, kept by value in the saved game.
#include <string>

struct PlayerSaveableData {
    std::string name;      ///< the truck's catalogue name
    bool isLocked = true;  ///< true while the truck has not been bought

    bool operator==(const PlayerSaveableData&) const = default;
};
