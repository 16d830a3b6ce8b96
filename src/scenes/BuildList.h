#pragma once
// The game's build list: every scene, in build order. Index 0 is the start-up scene.

namespace hr {
class Runtime;
}

/// Registers every scene builder of the game with the runtime, in build order.
void RegisterBuildList(hr::Runtime& runtime);
