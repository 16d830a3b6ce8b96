#pragma once
// The per-screen key of every request to the ad-placement service.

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

/// The enumeration name ("MainMenu"), or "" for a value out of range.
inline const char* PlacementNameText(PlacementName p) {
    constexpr const char* names[kPlacementCount] = {
        "Splash",  "MainMenu",    "LevelSelection", "PlayerSelection", "Gameplay",
        "Loading", "ExtraScene1", "ExtraScene2",    "ExtraScene3"};
    const int i = static_cast<int>(p);
    return i >= 0 && i < kPlacementCount ? names[i] : "";
}

}  // namespace TovrinStudio
