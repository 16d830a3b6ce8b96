#pragma once
// Automation scripts: one command a line, '#' starts a comment. The whole script is parsed
// and checked before anything runs.
#include <istream>
#include <string>
#include <vector>

#include "platform/automation/Commands.h"

namespace hr {

struct Script {
    std::vector<ScriptLine> lines;
};

/// Parses a script; on the first bad line returns false with `error` naming it.
bool ParseScript(std::istream& in, const CommandRegistry& registry, Script& out,
                 std::string& error);

/// The texts the script's log expectations look for (`expect log`, `expect new log`, and those
/// as `wait until` conditions): all that a run's log capture needs to watch.
std::vector<std::string> LogTextsAskedFor(const CommandRegistry& registry, const Script& script);

/// Runs every line in order; stops at the first failing one, or when the game quits before the
/// last line. The registry's line observers hear of each line that ran. Returns 0 when every
/// command ran and every expectation held, 1 otherwise
/// (`error` names the line and what was found, or the last line that ran).
int RunScript(Runtime& runtime, const CommandRegistry& registry, const Script& script,
              std::string& error);

}  // namespace hr
