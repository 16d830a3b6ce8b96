#pragma once
// Automation scripts: one command a line, '#' starts a comment. A script file is parsed and
// checked whole before anything runs; one read from a pipe runs each line as it arrives.
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "platform/automation/Commands.h"

namespace hr {

struct Script {
    std::vector<ScriptLine> lines;
};

/// Reads a script a line at a time, each parsed as it is read. A UTF-8 byte order mark at the
/// start is skipped. A line holds at most kMaxLineBytes, so an endless one ends in an error
/// rather than in all the memory there is.
class ScriptReader {
  public:
    static constexpr size_t kMaxLineBytes = 1 << 20;
    ScriptReader(std::istream& in, const CommandRegistry& registry)
        : in_(in), registry_(registry) {}
    /// The next command line: true with `line` set; false at the end of the script (`error`
    /// empty) or at a line that cannot run (`error` names it).
    bool Next(ScriptLine& line, std::string& error);

  private:
    std::istream& in_;
    const CommandRegistry& registry_;
    int number_ = 0;
};

/// Parses a script; on the first bad line returns false with `error` naming it.
bool ParseScript(std::istream& in, const CommandRegistry& registry, Script& out,
                 std::string& error);

/// `text` as an error message quotes it: its first 200 characters, followed by " ... (N bytes
/// in all)" when it is longer.
std::string QuotedText(std::string_view text);

/// The texts the script's log expectations look for (`expect log`, `expect new log`, and those
/// as `wait until` conditions): all that a run's log capture needs to watch.
std::vector<std::string> LogTextsAskedFor(const CommandRegistry& registry, const Script& script);

/// Runs every line in order; stops at the first failing one, or when the game quits before the
/// last line. The registry's line observers hear of each line that ran. Returns 0 when every
/// command ran and every expectation held, 1 otherwise
/// (`error` names the line and what was found, or the last line that ran).
int RunScript(Runtime& runtime, const CommandRegistry& registry, const Script& script,
              std::string& error);
/// The same for lines handed over one at a time by `next` (a ScriptReader's Next, or a wrapper
/// of it), each run before the next is asked for; 2 when `next` stops at a line that cannot
/// run (`error` says why).
int RunScript(Runtime& runtime, const CommandRegistry& registry,
              const std::function<bool(ScriptLine&, std::string&)>& next, std::string& error);

}  // namespace hr
