#pragma once
// The save file that a new game writes, byte for byte.

namespace hrtest {

inline constexpr const char* kNewGameFile = R"({
  "coins": 0,
  "currentMode": 0,
  "currentPlayer": 0,
  "currentLevel": 0,
  "unlockedLevelsInMode1": 1,
  "unlockedLevelsInMode2": 1,
  "starsInMode1": [],
  "starsInMode2": [],
  "gameplaySessionCount": 0,
  "playersData": null,
  "gameSettings": {
    "masterVolume": 1.0,
    "steeringControls": 0,
    "language": "",
    "textScale": 100
  }
})";

}  // namespace hrtest
