#pragma once
// The state of the level in play.

enum class GameState : int {
    Paused = 0,
    Playing = 1,
    Failed = 2,
    Won = 3,
};

/// "Paused", "Playing", "Failed" or "Won".
inline const char* GameStateName(GameState state) {
    switch (state) {
        case GameState::Paused:
            return "Paused";
        case GameState::Playing:
            return "Playing";
        case GameState::Failed:
            return "Failed";
        case GameState::Won:
            return "Won";
    }
    return "Paused";
}
