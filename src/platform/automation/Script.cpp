/*
 * Reads a script into parsed lines and runs them one after another against the runtime.
 * ParseScript checks the whole text through the registry before anything runs, and RunScript ends
 * at the first failing line or at a quit with lines still to come. Observers hear of each line
 * that ran, the failing one included.
 */
#include "platform/automation/Script.h"

#include "platform/automation/CommandHelpers.h"
#include "platform/core/Runtime.h"

namespace hr {

bool ParseScript(std::istream& in, const CommandRegistry& registry, Script& out,
                 std::string& error) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A # starts a comment wherever it stands, so no argument can contain one.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        ScriptLine parsed;
        const std::string why = registry.Parse(line, number, parsed);
        if (!why.empty()) {
            error = "script line " + std::to_string(number) + ": " + why;
            return false;
        }
        out.lines.push_back(std::move(parsed));
    }
    // getline ends the loop on a read error just as at the end of the file; without this test a
    // script cut short would run as if whole.
    if (in.bad()) {
        error = "the script cannot be read";
        return false;
    }
    return true;
}

std::vector<std::string> LogTextsAskedFor(const CommandRegistry& registry, const Script& script) {
    std::vector<std::string> texts;
    for (const ScriptLine& line : script.lines) {
        ScriptLine condition;
        double timeout = 0;
        // A wait is unpacked so that the log text its condition asks for is collected too.
        const bool waits = line.name == "wait until" &&
                           ParseWaitCondition(registry, line, condition, timeout).empty();
        const std::string text = automation::ExpectedLogText(waits ? condition : line);
        if (!text.empty()) texts.push_back(text);
    }
    return texts;
}

int RunScript(Runtime& runtime, const CommandRegistry& registry, const Script& script,
              std::string& error) {
    const ScriptLine* last = nullptr;
    for (const ScriptLine& line : script.lines) {
        // A quit during the last line is no failure, as nothing was left to run.
        if (last && runtime.QuitRequested()) {
            // The lines below never ran, so their expectations were not met.
            error = "script line " + std::to_string(last->number) + " (" + last->text +
                    ") was the last to run: the game quit before line " +
                    std::to_string(line.number) + " (" + line.text + ")";
            return 1;
        }
        last = &line;
        const CommandSpec* command = registry.Find(line.name);
        const double start = runtime.clock().realTime;
        CommandResult result;
        try {
            result = command->run(runtime, line);
        } catch (const std::exception& e) {
            result = CommandResult::Fail(e.what());
        }
        for (const LineObserver& observe : registry.LineObservers())
            observe(line, result, runtime.clock().realTime - start);
        if (!result.ok) {
            error = "script line " + std::to_string(line.number) + " (" + line.text +
                    "): " + result.message;
            return 1;
        }
    }
    return 0;
}

}  // namespace hr
