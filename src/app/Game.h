#pragma once
// Puts the game into a runtime: its scenes, its automation commands and its dump parts.
#include "platform/automation/Commands.h"

namespace hr {
class Runtime;
}

/// Registers the game's scenes (build list) with a fresh runtime.
void InstallGame(hr::Runtime& runtime);
/// Adds the game's automation commands and dump parts to the core set.
void AddGameCommands(hr::CommandRegistry& registry);
