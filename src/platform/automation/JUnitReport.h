#pragma once
// A JUnit XML report of a script's expectations, for CI systems to show: one test case per
// expectation line (`expect …`, `wait until`) with its line number and text, failures with
// their message. Lines the run never reached are skipped; a failing line that is no
// expectation, or a run that ended early, adds a test case of its own.
#include <map>
#include <string>

#include "platform/automation/Script.h"

namespace hr {

class JUnitReport {
  public:
    /// `scriptName` names the suite and every case's class (the script's file).
    explicit JUnitReport(std::string scriptName) : scriptName_(std::move(scriptName)) {}

    /// Hears of a line the run ran (a line observer of the registry).
    void Ran(const ScriptLine& line, const CommandResult& result, double seconds);

    /// The report of `script` after a run that ended with exit `status` and `error` (as
    /// RunScript gives them; status 2: the script could not run, `error` says why).
    std::string Xml(const Script& script, int status, const std::string& error) const;

  private:
    struct Outcome {
        CommandResult result;
        double seconds = 0;
    };
    std::string scriptName_;
    std::map<int, Outcome> ran_;  // by line number
};

/// `text` as XML character data or an attribute value: markup characters and line breaks as
/// references, outside bytes made printable first (PrintableText), so the file always parses.
std::string XmlEscaped(std::string_view text);

}  // namespace hr
