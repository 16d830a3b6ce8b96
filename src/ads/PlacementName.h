/*
 * Numbers the screens that ad requests can name and gives each its text, for lookups through
 * hr::EnumNames.
 */
#pragma once
// The per-screen key of every request to the ad-placement service.
#include <array>
#include <string_view>

#include "platform/core/EnumNames.h"

namespace TovrinStudio {

enum class PlacementName {
    Splash = 0,
    MainMenu = 1,
    LevelSelection = 2,
    PlayerSelection = 3,
    Gameplay = 4,
    Loading = 5,
    ExtraScene1 = 6,
    ExtraScene2 = 7,
    ExtraScene3 = 8,
};

constexpr int kPlacementCount = 9;

}  // namespace TovrinStudio

// The names stand in the enum's order, so a value is its index: LevelSelection is 2 and names[2]
// is "LevelSelection".
template <>
struct hr::EnumNames<TovrinStudio::PlacementName> {
    static constexpr std::array<std::string_view, TovrinStudio::kPlacementCount> names{
        "Splash",  "MainMenu",    "LevelSelection", "PlayerSelection", "Gameplay",
        "Loading", "ExtraScene1", "ExtraScene2",    "ExtraScene3"};
    static constexpr std::string_view type = "PlacementName";
};
