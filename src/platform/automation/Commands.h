#pragma once
// The automation command set: each command is parsed (and checked) before a script runs and
// executed between frames. Automation sits above the rest of the platform and registers the
// platform's commands (device, calendar, sandboxes); the game adds its own through `Add`.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace hr {

class Runtime;
class CaptureSink;

/// One parsed script line.
struct ScriptLine {
    int number = 0;                 ///< 1-based line in the script
    std::string text;               ///< the line as written (without comment)
    std::string name;               ///< the command's registered name ("wait", "expect scene")
    std::vector<std::string> args;  ///< the words after the name
    std::string rest;               ///< everything after the name, trimmed (for texts with spaces)
};

/// What a command did: ok, or what was found instead of what was expected.
struct CommandResult {
    bool ok = true;
    std::string message;
    static CommandResult Ok() { return {}; }
    static CommandResult Fail(std::string why) { return {false, std::move(why)}; }
};

struct CommandSpec {
    /// Checks the arguments; returns an error text, or an empty text when they are good.
    std::function<std::string(const ScriptLine&)> check;
    /// Runs the command. It may run frames (a wait) through the runtime.
    std::function<CommandResult(Runtime&, const ScriptLine&)> run;
    std::string usage;  ///< e.g. "wait S", for --help and error messages
};

/// Told of every line a script ran: the line, what it did and the virtual seconds it took.
using LineObserver =
    std::function<void(const ScriptLine& line, const CommandResult& result, double seconds)>;

/// The registered commands of a run. A name is one word ("wait") or two ("expect scene");
/// a line matches the two-word name first.
class CommandRegistry {
  public:
    void Add(const std::string& name, CommandSpec command);
    const CommandSpec* Find(const std::string& name) const;
    /// True when `word` starts some two-word command ("expect" of "expect scene").
    bool IsFamily(const std::string& word) const;
    /// Splits and checks a line: fills `out` and returns "" or an error text.
    std::string Parse(const std::string& text, int number, ScriptLine& out) const;
    /// One usage line per command, sorted.
    std::vector<std::string> Usages() const;

    /// Adds a part to the `dump` line's JSON object (key → value made at dump time).
    void AddDumpPart(const std::string& key, std::function<nlohmann::ordered_json()> part);
    const std::map<std::string, std::function<nlohmann::ordered_json()>>& DumpParts() const {
        return dumpParts_;
    }

    /// Adds an observer that RunScript tells of each line after it ran, in the order added.
    void ObserveLines(LineObserver observer);
    const std::vector<LineObserver>& LineObservers() const { return observers_; }

  private:
    std::map<std::string, CommandSpec> commands_;
    std::map<std::string, std::function<nlohmann::ordered_json()>> dumpParts_;
    std::vector<LineObserver> observers_;
};

/// True for the lines that check something: every `expect …` and `wait until`.
bool IsExpectation(const ScriptLine& line);

/// Helpers for checks.
bool ParseNumber(const std::string& text, double& out);
bool ParseInt(const std::string& text, long long& out);

/// The commands every run has: wait, wait until, frames, click, toggle, slide, key back,
/// network, app pause|resume, expect scene|active|inactive|text|value|interactable|log|new log,
/// tree, dump. `log` answers whether some entry of the run held a text (for `expect log` and
/// `expect new log`); it must outlive the registry.
void AddCoreCommands(CommandRegistry& registry, const CaptureSink& log);

/// The condition of a `wait until CONDITION [timeout S]` line, parsed as the line
/// `expect CONDITION` would be, and its timeout; "" or the error text.
std::string ParseWaitCondition(const CommandRegistry& registry, const ScriptLine& waitLine,
                               ScriptLine& condition, double& timeoutSeconds);

/// "days N" (move the date forward N days) and the "date" part of the dump line.
void AddCalendarCommands(CommandRegistry& registry);
/// "ad finish", "ad close", "ad click" and "expect ad NONE|interstitial|rewarded|appopen".
void AddSandboxAdCommands(CommandRegistry& registry);
/// "banner click" and "mrec click": press the mediated banner or MREC view.
void AddSandboxMediationCommands(CommandRegistry& registry);
/// "expect record analytics|attribution|revenue TEXT": some line of that record file contains
/// TEXT.
void AddSandboxRecordCommands(CommandRegistry& registry);
/// "scene NAME" (load a scene of the build list at once), "expect near PATH X Y Z RADIUS",
/// "drive THROTTLE STEER [BRAKE [HANDBRAKE]]" / "drive off" (hold the player's truck controls),
/// and the dump line's "vehicles" and "physicsHash".
void AddWorldCommands(CommandRegistry& registry);

}  // namespace hr
