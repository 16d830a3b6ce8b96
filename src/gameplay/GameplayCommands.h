#pragma once
// Automation of the level scene: `drive auto` (the autopilot drives the level in play),
// `expect state Playing|Won|Failed|Paused`, and the dump part "gameplay".
#include "platform/automation/Commands.h"

void AddGameplayCommands(hr::CommandRegistry& registry);
