#pragma once
// The command line of `haulroute`.

namespace hr {

class FrontEnd;

/// Parses the arguments, boots the game and runs it; returns the process exit status. Without
/// `--headless` the game plays in `window` when one is given and a display can be opened.
int RunCommandLine(int argc, char** argv, FrontEnd* window = nullptr);

}  // namespace hr
