#pragma once
// The command line of `haulroute`.

namespace hr {

/// Parses the arguments, boots the game and runs it; returns the process exit status.
int RunCommandLine(int argc, char** argv);

}  // namespace hr
