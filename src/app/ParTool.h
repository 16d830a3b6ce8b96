#pragma once
// `haulroute --measure-par`: each level's par is the autopilot's time over it. The tool plays
// every level of both modes with the autopilot, as the level scene runs it for a player (the
// time counted the same way as the player's), and writes the times into the level files'
// `parSeconds`, so a changed level or truck gets its par measured again, not guessed.

namespace hr {

class Runtime;

/// Plays every level in `runtime` (the game installed) and rewrites each level file whose
/// `parSeconds` is off by more than 0.05 s. Prints one line per level; returns 1 (after a line
/// on standard error) when a level is not won or a file cannot be written.
int RunParTool(Runtime& runtime);

}  // namespace hr
