#pragma once
// The state of the level in play.
#include <array>
#include <string_view>

#include "platform/core/EnumNames.h"

enum class GameState : int {
    Paused = 0,
    Playing = 1,
    Failed = 2,
    Won = 3,
};

template <>
struct hr::EnumNames<GameState> {
    static constexpr std::array<std::string_view, 4> names{"Paused", "Playing", "Failed", "Won"};
};

/// "Paused", "Playing", "Failed" or "Won".
inline const char* GameStateName(GameState state) {
    return hr::FindEnumName(state).value_or("Paused").data();
}
